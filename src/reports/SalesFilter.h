#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>

class ActivityLog;
class DataSet;

// The sales tab's filter of the sales lines (qry_rep): the statement of
// "Применить", the name filter on fetched rows and the title-click sort.
class SalesFilter {
public:
    struct Panel {
        QDateTime from;   // dtp1, date and time
        QDateTime to;     // dtp2
        QString tax;      // cbb1; "все" means any
        QString codeFrom; // edt3
        QString codeTo;   // edt4
    };

    // The statement and its parameters (zn comes from the register list). False
    // when a code box holds something that is not a number.
    static bool statement(const Panel &panel, QString *sql, QVariantMap *params);
    // "Применить": logs the bounds and re-runs the query. Any failure is silent
    // and leaves the data set closed. The sort is dropped, the name filter stays.
    static void apply(DataSet &sales, const Panel &panel, ActivityLog &log);
    // Lines whose name holds the text (any case); "%" and "_" are plain characters.
    // Empty text shows every line again.
    static void setNameFilter(DataSet &sales, const QString &text);
    // edt3/edt4 take digits and backspace only.
    static bool acceptsKey(QChar typed);

    // Title click: ascending first, then alternating, each field on its own.
    // Throws when the data set is closed.
    void titleClick(DataSet &sales, const QString &field);

private:
    QHash<QString, bool> m_nextDescending; // by field, lower case
};

#pragma once

#include "db/RowQuery.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// The sales lines of the active register as the sales tab lists them and the
// sales reports print them: the filter of "Применить" (or every line with a
// code, as the tab starts), the name filter and a sort by one field, turned
// into a statement with bound values. Ties of a sort keep the stored order
// (by document, then as stored).
class SalesQuery
{
public:
    struct Panel {
        QDateTime from;   // dtp1, date and time
        QDateTime to;     // dtp2
        QString tax;      // cbb1; "все" means any
        QString codeFrom; // edt3
        QString codeTo;   // edt4
    };

    // The condition of the panel and its values (the register's `zn` is bound
    // later). False when a code box holds something that is not a number.
    static bool condition(const Panel &panel, QString *where, QVariantMap *values);

    // "Применить": the panel's condition, the sort dropped and the name filter
    // kept. False, and the list closed, when a code is not a number.
    bool apply(const Panel &panel);
    // A closed list shows nothing, and sorting it is refused.
    bool isOpen() const { return m_open; }
    void close() { m_open = false; }
    // Opens a closed list with every line of the register that has a code.
    void reopen();

    // Lines whose name holds the text (any case); "%" and "_" are plain
    // characters. Empty text: every line.
    void setNameFilter(const QString &text) { m_name = text; }
    QString nameFilter() const { return m_name; }

    // Sorts by a column of tb_pr; throws AppError when the list is closed or
    // there is no such column.
    void sortBy(const QString &field, bool descending);
    void dropSort() { m_sortField.clear(); }
    QString sortField() const { return m_sortField; }
    bool sortDescending() const { return m_descending; }

    // The lines of the register `zn` (null: none).
    RowQuery rows(const QString &zn) const;

private:
    bool m_open = true;
    QString m_where = QStringLiteral("zn=:zn and di_pr IS NOT NULL");
    QVariantMap m_values;
    QString m_name;
    QString m_sortField;
    bool m_descending = false;
};

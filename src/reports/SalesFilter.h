#pragma once

#include "db/repositories/SalesQuery.h"

#include <QHash>
#include <QString>

class ActivityLog;

// The sales tab's commands on its list (SalesQuery): "Применить", the keys the
// code boxes take and the title-click sort.
class SalesFilter
{
public:
    // "Применить": logs the bounds and takes the panel's filter; a code that is
    // not a number closes the list without a word. The sort is dropped, the
    // name filter stays.
    static void apply(SalesQuery &sales, const SalesQuery::Panel &panel, ActivityLog &log);
    // edt3/edt4 take digits and backspace only.
    static bool acceptsKey(QChar typed);

    // Title click: ascending first, then alternating, each field on its own.
    // Throws when the list is closed.
    void titleClick(SalesQuery &sales, const QString &field);

private:
    QHash<QString, bool> m_nextDescending; // by field, lower case
};

#include "reports/SalesFilter.h"

#include "core/ActivityLog.h"
#include "core/Formats.h"

namespace
{
QString boundText(const QDateTime &value)
{
    return Formats::shortDateText(value.date()) + QLatin1Char(' ') + Formats::longTimeText(value.time());
}
} // namespace

void SalesFilter::apply(SalesQuery &sales, const SalesQuery::Panel &panel, ActivityLog &log)
{
    log.append(boundText(panel.from));
    log.append(boundText(panel.to));
    sales.apply(panel);
}

bool SalesFilter::acceptsKey(QChar typed)
{
    return (typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) || typed == QChar(8);
}

void SalesFilter::titleClick(SalesQuery &sales, const QString &field)
{
    bool &descending = m_nextDescending[field.toLower()];
    sales.sortBy(field, descending);
    descending = !descending;
}

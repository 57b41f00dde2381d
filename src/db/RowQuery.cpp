/*
 * Builds a RowQuery's statements: a table query from its parts, or its own sql as it stands.
 */
#include "db/RowQuery.h"

namespace
{
// Only statement passes withSort; keyStatement leaves sortField out of ORDER BY.
QString tail(const RowQuery &query, bool withSort)
{
    QString text;
    if (!query.where.isEmpty())
        text += QStringLiteral(" WHERE ") + query.where;
    QString order = query.orderBy;
    // NULL comes first as the database file sorts it, on a server too.
    if (withSort && !query.sortField.isEmpty())
        order = query.sortField +
                (query.sortDescending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST")) +
                (order.isEmpty() ? QString() : QStringLiteral(", ") + order);
    if (!order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + order;
    return text;
}
} // namespace

QString RowQuery::statement() const
{
    if (table.isEmpty())
        return sql;
    return QStringLiteral("select * from ") + table + tail(*this, true);
}

QString RowQuery::keyStatement() const
{
    // With key pr and sortField name_pr this selects "pr, name_pr", so the keys can be sorted by
    // that column after reading.
    const QString columns = sortField.isEmpty() ? key : key + QStringLiteral(", ") + sortField;
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + table + tail(*this, false);
}

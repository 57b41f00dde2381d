#include "db/RowQuery.h"

namespace
{
QString tail(const RowQuery &query)
{
    QString text;
    if (!query.where.isEmpty())
        text += QStringLiteral(" WHERE ") + query.where;
    if (!query.orderBy.isEmpty())
        text += QStringLiteral(" ORDER BY ") + query.orderBy;
    return text;
}
} // namespace

QString RowQuery::statement() const
{
    if (table.isEmpty())
        return sql;
    return QStringLiteral("select * from ") + table + tail(*this);
}

QString RowQuery::keyStatement() const
{
    return QStringLiteral("select ") + key + QStringLiteral(" from ") + table + tail(*this);
}

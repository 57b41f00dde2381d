#include "db/repositories/ReferenceRepository.h"

#include "db/QueryRows.h"

namespace
{
RowQuery wholeTable(const char *table, const char *key, const QString &orderBy, QList<RowQuery::Field> fields)
{
    RowQuery q;
    q.table = QString::fromLatin1(table);
    q.key = QString::fromLatin1(key);
    q.orderBy = orderBy;
    q.fields = std::move(fields);
    return q;
}
} // namespace

RowQuery ReferenceRepository::abbreviations()
{
    return wholeTable("tb_k", "id_k", QStringLiteral("name_pr ASC, id_k"),
                      {{QStringLiteral("kf"), RowQuery::Double, {}}});
}

RowQuery ReferenceRepository::codes()
{
    return wholeTable("tb_kf", "id_kf", QStringLiteral("id_kf"), {{QStringLiteral("kf"), RowQuery::Double,
                                                                    QStringLiteral("0")}});
}

QList<QPair<QString, QString>> ReferenceRepository::uktZedRecords() const
{
    const QueryRows rows = QueryRows::read(m_database, abbreviations());
    QList<QPair<QString, QString>> records;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        records.append({rows.text(r, QStringLiteral("type")), rows.text(r, QStringLiteral("kf"))});
    return records;
}

QStringList ReferenceRepository::goodsTypes() const
{
    RowQuery types = wholeTable("tb_type", "id_type", QStringLiteral("id_type"), {});
    return column(types, QStringLiteral("type"));
}

QStringList ReferenceRepository::uktZedCodes() const
{
    return column(codes(), QStringLiteral("kf"));
}

QStringList ReferenceRepository::column(const RowQuery &query, const QString &field) const
{
    const QueryRows rows = QueryRows::read(m_database, query);
    QStringList values;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        values.append(rows.text(r, field));
    return values;
}

/*
 * Reads and edits the reference tables tb_k, tb_kf and tb_type. Reads go through RowQuery
 * descriptions built by wholeTable and run by QueryRows::read, and each result row is turned into
 * a value or a text. abbreviations() and codes() are the shared descriptions, so every reader of
 * one table gets its rows in the same order. Writes are single statements with named parameters,
 * through Database::exec or through inserted() for INSERT … RETURNING. Texts pass through orNull
 * on the way, so unset ones are stored as NULL.
 */
#include "db/repositories/ReferenceRepository.h"

#include "db/Database.h"
#include "db/QueryRows.h"
#include "db/Statement.h"

namespace
{
// A text that was never set is stored as NULL, as the table's own rows have it.
QVariant orNull(const QString &text)
{
    // A null QString becomes an invalid QVariant, which binds as SQL NULL; a text that was set but
    // is empty stays an empty string, so the two stay distinct in the table.
    return text.isNull() ? QVariant() : QVariant(text);
}

RowQuery wholeTable(const char *table, const char *key, const QString &orderBy, QList<RowQuery::Field> fields)
{
    // No where clause is set, so the query reads every row of the table in orderBy.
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
    // NULLS FIRST puts rows without a name at the top; id_k breaks ties, so rows sharing a name
    // come in the order of their keys.
    return wholeTable("tb_k", "id_k", QStringLiteral("name_pr ASC NULLS FIRST, id_k"),
                      {{QStringLiteral("kf"), RowQuery::Text, {}}});
}

RowQuery ReferenceRepository::codes()
{
    return wholeTable("tb_kf", "id_kf", QStringLiteral("id_kf"), {{QStringLiteral("kf"), RowQuery::Text, {}}});
}

QList<QPair<QString, QString>> ReferenceRepository::uktZedRecords() const
{
    // Shares abbreviations() with abbreviationRows(), so the pairs come in the same order as those
    // rows.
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

qint64 ReferenceRepository::inserted(const QString &sql, const QVariantMap &values)
{
    // Prepared afresh on each call. The RETURNING clause makes step() yield the new key as column
    // 0; when no row comes back the result is 0.
    Statement insert(m_database, sql);
    insert.bind(values);
    return insert.step() ? insert.integer(0) : 0;
}

QStringList ReferenceRepository::column(const RowQuery &query, const QString &field) const
{
    const QueryRows rows = QueryRows::read(m_database, query);
    // One text per result row, in the query's order; an empty table gives an empty list.
    QStringList values;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        values.append(rows.text(r, field));
    return values;
}

QList<AbbreviationRow> ReferenceRepository::abbreviationRows() const
{
    const QueryRows rows = QueryRows::read(m_database, abbreviations());
    QList<AbbreviationRow> out;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        out.append({rows.value(r, QStringLiteral("id_k")).toLongLong(),
                    rows.value(r, QStringLiteral("name_pr")).toString(),
                    rows.value(r, QStringLiteral("type")).toString(), rows.text(r, QStringLiteral("kf"))});
    return out;
}

qint64 ReferenceRepository::add(const AbbreviationRow &row)
{
    // row.id is not used: the database assigns id_k and returns it.
    return inserted(QStringLiteral("INSERT INTO tb_k (name_pr, type, kf) VALUES (:name, :type, :kf) RETURNING id_k"),
                    {{QStringLiteral("name"), orNull(row.name)},
                     {QStringLiteral("type"), orNull(row.type)},
                     {QStringLiteral("kf"), orNull(row.kf)}});
}

void ReferenceRepository::save(const AbbreviationRow &row)
{
    // Every field is written, so a text left null in row clears the stored value; an id that
    // matches no row changes nothing.
    m_database.exec(QStringLiteral("UPDATE tb_k SET name_pr=:name, type=:type, kf=:kf WHERE id_k=:id"),
                    {{QStringLiteral("name"), orNull(row.name)},
                     {QStringLiteral("type"), orNull(row.type)},
                     {QStringLiteral("kf"), orNull(row.kf)},
                     {QStringLiteral("id"), row.id}});
}

void ReferenceRepository::removeAbbreviation(qint64 id)
{
    m_database.exec(QStringLiteral("DELETE FROM tb_k WHERE id_k=:id"), {{QStringLiteral("id"), id}});
}

QList<UktZedCodeRow> ReferenceRepository::codeRows() const
{
    const QueryRows rows = QueryRows::read(m_database, codes());
    QList<UktZedCodeRow> out;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        out.append({rows.value(r, QStringLiteral("id_kf")).toLongLong(), rows.text(r, QStringLiteral("kf"))});
    return out;
}

qint64 ReferenceRepository::add(const UktZedCodeRow &row)
{
    return inserted(QStringLiteral("INSERT INTO tb_kf (kf) VALUES (:kf) RETURNING id_kf"),
                    {{QStringLiteral("kf"), orNull(row.kf)}});
}

void ReferenceRepository::save(const UktZedCodeRow &row)
{
    m_database.exec(QStringLiteral("UPDATE tb_kf SET kf=:kf WHERE id_kf=:id"),
                    {{QStringLiteral("kf"), orNull(row.kf)}, {QStringLiteral("id"), row.id}});
}

void ReferenceRepository::removeCode(qint64 id)
{
    m_database.exec(QStringLiteral("DELETE FROM tb_kf WHERE id_kf=:id"), {{QStringLiteral("id"), id}});
}

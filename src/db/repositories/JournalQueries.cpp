#include "db/repositories/JournalQueries.h"

namespace JournalQueries
{
namespace
{
using Field = RowQuery::Field;

QVariant serial(const QString &zn)
{
    return zn.isNull() ? QVariant() : QVariant(zn);
}

RowQuery keyed(const char *table, const char *key, const QString &where, const QString &orderBy, QVariantMap values,
               QList<Field> fields)
{
    RowQuery q;
    q.table = QString::fromLatin1(table);
    q.key = QString::fromLatin1(key);
    q.where = where;
    q.orderBy = orderBy;
    q.values = std::move(values);
    q.fields = std::move(fields);
    return q;
}

const QList<Field> documentFields = {{QStringLiteral("type_ch"), RowQuery::Text, {}},
                                     {QStringLiteral("zn"), RowQuery::Text, {}}};

} // namespace

QList<Field> goodsLineFields()
{
    return {
        {QStringLiteral("code_pr"), RowQuery::Text, {}},
        {QStringLiteral("name_pr"), RowQuery::Text, {}},
        {QStringLiteral("qty_pr"), RowQuery::Double, QStringLiteral("0.000")},
        {QStringLiteral("price_pr"), RowQuery::Double, QStringLiteral("0.00")},
        {QStringLiteral("sum_pr"), RowQuery::Double, QStringLiteral("0.00")},
        {QStringLiteral("tax_pr"), RowQuery::Text, {}},
        {QStringLiteral("zn"), RowQuery::Text, {}},
    };
}

RowQuery zReports(const QString &zn)
{
    return keyed("tb_z", "id_zn", QStringLiteral("zn=:zn"), QStringLiteral("tb_z.z ASC, id_zn"),
                 {{QStringLiteral("zn"), serial(zn)}},
                 {{QStringLiteral("zn"), RowQuery::Text, {}},
                  {QStringLiteral("data_z"), RowQuery::DateTime, QStringLiteral("dd.mm.yyyy")}});
}

// Documents come by number; documents of one number in the order they were stored.
RowQuery documents(const QString &zn, qint64 z)
{
    return keyed("tb_ch", "id_ch", QStringLiteral("z=:z and zn=:zn"), QStringLiteral("di_chek ASC, id_ch"),
                 {{QStringLiteral("z"), z}, {QStringLiteral("zn"), serial(zn)}}, documentFields);
}

RowQuery noDocuments()
{
    return documents(QString(), 0);
}

RowQuery documentsInPeriod(const QString &zn, const QDateTime &from, const QDateTime &to)
{
    return keyed("tb_ch", "id_ch", QStringLiteral("data_ch BETWEEN :datN and :datK AND zn=:zn"),
                 QStringLiteral("di_chek ASC, id_ch"),
                 {{QStringLiteral("datN"), from}, {QStringLiteral("datK"), to}, {QStringLiteral("zn"), serial(zn)}},
                 documentFields);
}

RowQuery documentLines(const QString &zn, qint64 document)
{
    return keyed("tb_pr", "pr", QStringLiteral("di_chek=:di_chek and zn=:zn"), QStringLiteral("pr"),
                 {{QStringLiteral("di_chek"), document}, {QStringLiteral("zn"), serial(zn)}}, goodsLineFields());
}

RowQuery noDocumentLines()
{
    return documentLines(QString(), 0);
}

RowQuery allLines()
{
    return keyed("tb_pr", "pr", QString(), QStringLiteral("pr"), {}, goodsLineFields());
}

RowQuery typeTotals(const QString &zn, const QDate &from, const QDate &to)
{
    RowQuery q;
    // The coefficient is a text: its leading number counts. Rows of one type
    // come by name and coefficient, NULL first, on both engines.
    q.sql =
        QStringLiteral("SELECT T2.name_pr, T2.type, SUM(T1.qty_pr) AS summa, T2.kf,"
                       " SUM(T1.qty_pr) * text_number(T2.kf) AS kolvo FROM tb_pr T1 INNER JOIN tb_k T2"
                       " ON T2.name_pr = T1.name_pr WHERE T1.zn = :zn AND T1.data_pr >= :datN AND T1.data_pr < :datK"
                       " GROUP BY T2.name_pr, T2.type, T2.kf"
                       " ORDER BY T2.type ASC NULLS FIRST, T2.name_pr, T2.kf NULLS FIRST");
    // From the first second of `from` up to, not including, the day after `to`.
    q.values = {
        {QStringLiteral("zn"), serial(zn)}, {QStringLiteral("datN"), from}, {QStringLiteral("datK"), to.addDays(1)}};
    q.fields = {{QStringLiteral("name_pr"), RowQuery::Text, {}},
                {QStringLiteral("type"), RowQuery::Text, {}},
                {QStringLiteral("summa"), RowQuery::Double, QStringLiteral("0.00")},
                {QStringLiteral("kf"), RowQuery::Double, QStringLiteral("0.000")},
                {QStringLiteral("kolvo"), RowQuery::Double, QStringLiteral("0.000")}};
    return q;
}

RowQuery untypedGoods(const QString &zn)
{
    RowQuery q;
    q.sql = QStringLiteral("SELECT T1.name_pr FROM tb_pr T1 LEFT JOIN tb_k T2 ON T1.name_pr = T2.name_pr WHERE T1.zn "
                           "=:zn and T1.di_pr IS NOT NULL and T2.type IS NULL group by T1.name_pr"
                           " ORDER BY T1.name_pr ASC NULLS FIRST");
    q.values = {{QStringLiteral("zn"), serial(zn)}};
    q.fields = {{QStringLiteral("name_pr"), RowQuery::Text, {}}};
    return q;
}

} // namespace JournalQueries

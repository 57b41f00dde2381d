#include "db/repositories/JournalViews.h"

#include "db/DataSet.h"

namespace JournalViews {
namespace {

using Field = DataSet::Field;

QList<Field> goodsLineFields(int nameWidth)
{
    return {
        {QStringLiteral("code_pr"), DataSet::Text, 32, {}, false},
        {QStringLiteral("name_pr"), DataSet::Text, nameWidth, {}, false},
        {QStringLiteral("qty_pr"), DataSet::Double, 0, QStringLiteral("0.000"), false},
        {QStringLiteral("price_pr"), DataSet::Double, 0, QStringLiteral("0.00"), false},
        {QStringLiteral("sum_pr"), DataSet::Double, 0, QStringLiteral("0.00"), false},
        {QStringLiteral("tax_pr"), DataSet::Text, 32, {}, false},
        {QStringLiteral("zn"), DataSet::Text, 20, {}, false},
    };
}

void show(DataSet &dataSet, const QString &sql, const QList<Field> &fields)
{
    dataSet.setSql(sql);
    dataSet.setFields(fields);
}

} // namespace

void zReports(DataSet &dataSet)
{
    show(dataSet, QStringLiteral("select * from tb_z WHERE zn=:zn ORDER BY tb_z.z   ASC"),
         {{QStringLiteral("zn"), DataSet::Text, 255, {}, false},
          {QStringLiteral("data_z"), DataSet::DateTime, 0, QStringLiteral("dd.mm.yyyy"), false}});
}

void documents(DataSet &dataSet)
{
    show(dataSet, QStringLiteral("select * from tb_ch WHERE z=:z and zn=:zn"),
         {{QStringLiteral("type_ch"), DataSet::Text, 20, {}, false}, {QStringLiteral("zn"), DataSet::Text, 20, {}, false}});
}

void documentLines(DataSet &dataSet)
{
    show(dataSet, QStringLiteral("select * from tb_pr WHERE di_chek=:di_chek  and zn=:zn"), goodsLineFields(60));
}

QString salesLinesStatement()
{
    return QStringLiteral("select * from tb_pr WHERE zn=:zn and di_pr IS NOT NULL");
}

void salesLines(DataSet &dataSet)
{
    show(dataSet, salesLinesStatement(), goodsLineFields(32));
}

void typeTotals(DataSet &dataSet)
{
    show(dataSet,
         QStringLiteral("SELECT   T2.name_pr , T2.type ,SUM (T1.qty_pr)  as summa, T2.kf ,SUM (T1.qty_pr)*T2.kf "
                        " as kolvo  FROM tb_pr T1 INNER JOIN tb_k T2 ON T2.name_pr = T1.name_pr WHERE T1.zn "
                        "=:zn group by T2.name_pr,T2.type,T2.kf  ORDER BY  T2.type ASC"),
         {{QStringLiteral("name_pr"), DataSet::Text, 30, {}, false},
          {QStringLiteral("type"), DataSet::Text, 30, {}, false},
          {QStringLiteral("summa"), DataSet::Double, 0, QStringLiteral("0.00"), false},
          {QStringLiteral("kf"), DataSet::Double, 0, QStringLiteral("0.000"), false},
          {QStringLiteral("kolvo"), DataSet::Double, 0, QStringLiteral("0.000"), true}});
}

} // namespace JournalViews

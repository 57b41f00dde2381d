#include "goods/UktZedFill.h"

#include "db/DataSet.h"
#include "goods/GoodsUktZed.h"

void UktZedFill::fromAbbreviations(DataSet &qry_f, GoodsGrid &grid)
{
    QList<GoodsUktZed::Record> records;
    for (qry_f.first(); !qry_f.eof(); qry_f.next())
        records.append({qry_f.text(QStringLiteral("type")), qry_f.text(QStringLiteral("kf"))});
    GoodsUktZed::fill(grid, records);
}

#include "goods/UktZedFill.h"

#include "goods/GoodsGrid.h"

namespace UktZedFill {

void fill(GoodsGrid &grid, const QList<Record> &records)
{
    const int end = grid.goodsEnd();
    // The last matching record wins, so each row is written once at the end.
    QList<qsizetype> winner(end, -1);
    for (qsizetype k = 0; k < records.size(); ++k) {
        if (records[k].first.isEmpty())
            continue;
        for (int r = 1; r < end; ++r)
            if (grid.cell(GoodsGrid::Name, r).contains(records[k].first))
                winner[r] = k;
    }
    for (int r = 1; r < end; ++r)
        if (winner[r] >= 0)
            grid.setCell(GoodsGrid::UktZed, r, records[winner[r]].second);
}

} // namespace UktZedFill

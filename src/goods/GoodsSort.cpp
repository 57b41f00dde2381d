#include "goods/GoodsSort.h"

#include "core/Formats.h"
#include "goods/GoodsGrid.h"

#include <algorithm>
#include <vector>

namespace GoodsSort {
namespace {

qint32 codeKey(const QString &text)
{
    bool ok = false;
    const qint32 v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// Counts, per key rank, how many rows have been inserted with a smaller key.
class Fenwick {
public:
    explicit Fenwick(int n) : m_tree(n + 1, 0) {}
    void add(int rank)
    {
        for (int i = rank + 1; i < int(m_tree.size()); i += i & -i)
            ++m_tree[i];
    }
    int countBelow(int rank) const
    {
        int s = 0;
        for (int i = rank; i > 0; i -= i & -i)
            s += m_tree[i];
        return s;
    }

private:
    std::vector<int> m_tree;
};

// The program always sorted with a pass of N x N exchanges ("if row j > row i,
// exchange them" for every i and j). Its result for distinct keys is plain
// ascending order; for equal keys it is a particular arrangement, which this
// reproduces without the N x N steps: the first pass puts the first largest row
// on top, then every later row joins the end of its key group while each group
// with a larger key turns by one (its first row goes to its end).
std::vector<int> exchangeOrder(const std::vector<qint32> &keys)
{
    const int n = int(keys.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    if (n == 0)
        return order;
    for (int j = 0; j < n; ++j)
        if (keys[order[j]] > keys[order[0]])
            std::swap(order[0], order[j]);

    std::vector<qint32> distinct(keys);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    auto rankOf = [&](qint32 key) { return int(std::lower_bound(distinct.begin(), distinct.end(), key) - distinct.begin()); };

    struct Group {
        std::vector<int> rows;
        int turnsSeen = 0;
    };
    std::vector<Group> groups(distinct.size());
    Fenwick inserted(int(distinct.size()));
    auto settle = [&](int rank) {
        Group &g = groups[rank];
        const int turns = inserted.countBelow(rank);
        if (!g.rows.empty()) {
            const int by = (turns - g.turnsSeen) % int(g.rows.size());
            std::rotate(g.rows.begin(), g.rows.begin() + by, g.rows.end());
        }
        g.turnsSeen = turns;
    };
    const int topRank = rankOf(keys[order[0]]);
    groups[topRank].rows.push_back(order[0]);
    for (int i = 1; i < n; ++i) {
        const int rank = rankOf(keys[order[i]]);
        settle(rank);
        groups[rank].rows.push_back(order[i]);
        inserted.add(rank);
    }
    std::vector<int> result;
    result.reserve(n);
    for (int rank = 0; rank < int(groups.size()); ++rank) {
        settle(rank);
        result.insert(result.end(), groups[rank].rows.begin(), groups[rank].rows.end());
    }
    return result;
}

} // namespace

void sortByCode(GoodsGrid &grid)
{
    const int end = grid.goodsEnd();
    grid.setRows(end + 1);
    std::vector<qint32> keys;
    keys.reserve(end - 1);
    for (int r = 1; r < end; ++r)
        keys.push_back(codeKey(grid.cell(GoodsGrid::Code, r)));
    grid.reorderRows(1, exchangeOrder(keys));
    grid.clearRow(end);
}

void ShellSortC(GoodsGrid &grid, int column, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, grid.rows() - 1);
    if (last <= first)
        return;
    std::vector<double> keys;
    std::vector<int> order;
    for (int r = first; r <= last; ++r) {
        keys.push_back(Formats::toDouble(grid.cell(column, r)));
        order.push_back(r - first);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    grid.reorderRows(first, order);
}

} // namespace GoodsSort

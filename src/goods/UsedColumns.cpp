/*
 * Maps file columns to grid columns. Columns below PlacedColumns map to themselves. m_extra, kept
 * sorted by inserting at the lower_bound position, holds the later columns seen with a value, and
 * each one's grid place is PlacedColumns plus its rank. Every value must go through note before
 * gridColumn and gridColumnsBelow give final answers.
 */
#include "goods/UsedColumns.h"

#include "goods/GridLimits.h"

#include <algorithm>

bool UsedColumns::note(int column)
{
    if (column < GridLimits::PlacedColumns)
        return true;
    const auto at = std::lower_bound(m_extra.begin(), m_extra.end(), column);
    if (at != m_extra.end() && *at == column)
        return true;
    // A new column is refused once the placed and extra columns together reach MaxColumns (10 + 22
    // = 32). A column already noted is still accepted.
    if (GridLimits::PlacedColumns + int(m_extra.size()) == GridLimits::MaxColumns)
        return false;
    m_extra.insert(at, column);
    return true;
}

int UsedColumns::gridColumn(int column) const
{
    if (column < GridLimits::PlacedColumns)
        return column;
    const auto at = std::lower_bound(m_extra.begin(), m_extra.end(), column);
    // With m_extra {12, 40}, column 40 gives 11 and column 13 gives -1.
    return at != m_extra.end() && *at == column ? GridLimits::PlacedColumns + int(at - m_extra.begin()) : -1;
}

int UsedColumns::gridColumnsBelow(int count) const
{
    if (count <= GridLimits::PlacedColumns)
        return count;
    // Counts the extra columns below count. With {12, 40}, count 20 gives 10 + 1 = 11.
    return GridLimits::PlacedColumns + int(std::lower_bound(m_extra.begin(), m_extra.end(), count) - m_extra.begin());
}

QString UsedColumns::tooMany()
{
    return QStringLiteral("в файле больше %1 столбцов с данными").arg(GridLimits::MaxColumns);
}

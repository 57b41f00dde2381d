#pragma once

#include <QString>
#include <vector>

// The columns of a goods file that reach the grid. The goods columns (the first
// GridLimits::PlacedColumns) keep their places; after them come only the
// columns that hold a value somewhere in the file, closed up in their order.
// So empty trailing fields and empty columns are left out, and only columns
// with a value count against GridLimits::MaxColumns, in CSV files and
// workbooks alike.
class UsedColumns
{
public:
    // Notes a value in file column `column` (from 0); false when the file then
    // holds more columns than the grid takes.
    bool note(int column);
    // The grid column of file column `column`; -1 for a column after the goods
    // columns that holds no value.
    int gridColumn(int column) const;
    // How many grid columns file columns 0 .. count - 1 give.
    int gridColumnsBelow(int count) const;

    // Why a file is refused when note() fails.
    static QString tooMany();

private:
    std::vector<int> m_extra; // columns after the goods columns holding a value, in order
};

/*
 * Moves the goods grid to and from a workbook sheet. sheetRows copies every cell row by row.
 * loadSheet splits a name-prefix cell "code# name" into two cells and then writes every goods row
 * into the grid in one block. Every check runs before loadSheet changes the grid.
 */
#include "goods/GoodsWorkbook.h"

#include "goods/GoodsGrid.h"
#include "goods/UsedColumns.h"
#include "goods/WorkbookSheet.h"

#include <algorithm>

namespace GoodsWorkbook
{

QList<QStringList> sheetRows(const GoodsGrid &grid)
{
    QList<QStringList> rows;
    rows.reserve(grid.rows());
    for (int r = 0; r < grid.rows(); ++r)
        rows << grid.rowTexts(r);
    return rows;
}

bool loadSheet(GoodsGrid &grid, const WorkbookSheet &sheet, QString *error)
{
    // The count includes the sheet's title row, so a sheet with at least one goods row has 2 or
    // more.
    const int lastRow = sheet.rowCount(); // R, counted from 1
    const int lastColumn = sheet.columnCount();
    if (lastRow < 2) {
        *error = QStringLiteral("в книге нет строк товаров");
        return false;
    }
    // The whole sheet is scanned before the grid changes, so the width check below can still
    // refuse with the grid untouched.
    const bool namePrefixes = std::any_of(sheet.rows.begin() + 1, sheet.rows.end(), [](const QStringList &values) {
        return values.value(1).contains(QLatin1Char('#'));
    });
    // A "#" split adds one column to the goods rows.
    if (lastColumn + (namePrefixes ? 1 : 0) > GridLimits::MaxColumns) {
        *error = UsedColumns::tooMany();
        return false;
    }
    grid.setRows(lastRow);
    grid.setColumns(lastColumn);
    QList<QStringList> block;
    block.reserve(lastRow - 1);
    bool widened = false;
    for (int i = 1; i < lastRow; ++i) {
        QStringList values = sheet.rows.at(i);
        const qsizetype hash = values.value(1).indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            const QString both = values.at(1);
            qsizetype nameStart = hash + 1;
            // Drops blanks and control characters after "#", so "1234#  Milk" gives "Milk".
            while (nameStart < both.size() && both.at(nameStart) <= QLatin1Char(' '))
                ++nameStart;
            values[1] = both.left(hash);
            values.insert(2, both.mid(nameStart));
            // The grid widens once, however many rows hold a "#".
            if (!widened) {
                grid.setColumns(lastColumn + 1);
                widened = true;
            }
        }
        block << values;
    }
    grid.setRowBlock(1, block);
    // Two empty rows follow the last goods row.
    grid.setRows(lastRow + 2);
    return true;
}

} // namespace GoodsWorkbook

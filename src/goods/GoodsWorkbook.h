#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class GoodsGrid;
struct WorkbookSheet;

// The goods grid as a workbook sheet and back.
namespace GoodsWorkbook
{

// Every cell's text, rows() x columns(), title row first.
QList<QStringList> sheetRows(const GoodsGrid &grid);

// Loads sheet rows 2..R into grid rows 1..R-1. A row whose column B holds "#"
// is in the name-prefix layout: B is the UKT ZED code, "#" and the name, and
// the columns from C on move one to the right; the first such row widens the
// grid by one column. The grid ends with two empty rows after the last goods
// row; its title row and cells the sheet does not reach keep their texts.
// Returns false with the reason, changing nothing, when the sheet has no goods
// row or would make the grid wider than GridLimits::MaxColumns.
bool loadSheet(GoodsGrid &grid, const WorkbookSheet &sheet, QString *error);

} // namespace GoodsWorkbook

#pragma once

class GoodsGrid;

// Orders the goods rows of the grid.
namespace GoodsSort {

// "Сортировка": the goods rows (row 1 up to the first empty code) in ascending
// order of their codes read as whole numbers (anything else counts as 0), then
// one empty row; the grid is cut there. Rows with equal codes end up in the
// same order as the original exchange pass of the program left them.
void sortByCode(GoodsGrid &grid);

// Rows first..last in ascending order of the column's cells read as decimal
// numbers with the program's decimal separator (anything else counts as 0).
void ShellSortC(GoodsGrid &grid, int column, int first, int last);

} // namespace GoodsSort

#pragma once

#include <QRect>
#include <QString>

class GoodsGrid;

// Clipboard texts of the goods grid. Rectangles are in grid numbers (x =
// column, y = row); cells that would fall outside the grid are dropped. Every
// pasted cell gets the edited mark, as a typed edit does.
namespace GoodsClipboard {

// "Копировать": the selected cells, Tab between the cells of a row, CR LF
// after every row (the last one too).
QString CopyByf(const GoodsGrid &grid, const QRect &selection);
// Ctrl+V: fields end at Tab or CR, an LF starts the next row back at the first
// column; so a last field that no Tab or CR ends is not written.
void PasteCells(GoodsGrid &grid, const QString &text, int left, int top);
// "Правка" -> "Вставить": the text is cut into lines at CR (an LF right after
// it is skipped), each line into fields at Tab; text after the last CR is not
// pasted.
void pasteByf(GoodsGrid &grid, const QString &text, int left, int top);

} // namespace GoodsClipboard

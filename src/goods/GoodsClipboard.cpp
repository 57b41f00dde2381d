/*
 * Converts between selected cells of the goods grid and tab-separated clipboard text. There is one
 * copy routine and two paste routines, and the two paste routines cut the text in different ways.
 * Both paste routines write through the local paste helper, so every cell they write also gets the
 * edited mark.
 */
#include "goods/GoodsClipboard.h"

#include "goods/GoodsGrid.h"

namespace GoodsClipboard {
namespace
{
// A pasted cell is an edit as a typed one is: it gets the edited mark.
void paste(GoodsGrid &grid, int column, int row, const QString &text)
{
    grid.setCell(column, row, text);
    grid.setEdited(column, row, true);
}
} // namespace

QString CopyByf(const GoodsGrid &grid, const QRect &selection)
{
    QString text;
    for (int r = selection.top(); r <= selection.bottom(); ++r) {
        for (int c = selection.left(); c <= selection.right(); ++c) {
            if (c > selection.left())
                text += QLatin1Char('\t');
            text += grid.cell(c, r);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void PasteCells(GoodsGrid &grid, const QString &text, int left, int top)
{
    qsizetype start = 0;
    int column = left;
    int row = top;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\t')) {
            paste(grid, column, row, text.mid(start, i - start));
            ++column;
            start = i + 1;
        } else if (c == QLatin1Char('\n')) {
            column = left;
            ++row;
            start = i + 1;
        } else if (c == QLatin1Char('\r')) {
            // A CR writes the current field but leaves the column and the start unchanged; the LF
            // after it moves to the next row and sets the new start.
            paste(grid, column, row, text.mid(start, i - start));
        }
    }
}

void pasteByf(GoodsGrid &grid, const QString &text, int left, int top)
{
    QStringView rest(text);
    int row = top;
    while (true) {
        const qsizetype cr = rest.indexOf(QLatin1Char('\r'));
        if (cr < 0)
            break;
        QStringView line = rest.left(cr);
        // Starting one column left of `left` puts the first Tab-ended field in column `left`, and
        // the text after the last Tab goes into the next column.
        int column = left - 1;
        for (qsizetype tab = line.indexOf(QLatin1Char('\t')); tab >= 0; tab = line.indexOf(QLatin1Char('\t'))) {
            ++column;
            paste(grid, column, row, line.left(tab).toString());
            line = line.mid(tab + 1);
        }
        paste(grid, column + 1, row, line.toString());
        rest = rest.mid(cr + 1);
        // Example: "a\tb\r\nc\r" pastes a and b into row top, then c into row top+1. The LF is
        // skipped so that it does not become the start of the next line's first field.
        if (rest.startsWith(QLatin1Char('\n')))
            rest = rest.mid(1);
        ++row;
    }
}

} // namespace GoodsClipboard

#include "goods/WorkbookSheet.h"

QString WorkbookSheet::numberText(double value)
{
    // 15 significant digits is what a spreadsheet keeps; it also drops the noise
    // of binary fractions such as 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

QString WorkbookSheet::tooManyRows(int row)
{
    return QStringLiteral("лист больше таблицы товаров: значение в строке %1 (не более %2 строк)")
        .arg(qint64(row) + 1)
        .arg(MaxRows);
}

void WorkbookSheet::fill(const QList<Cell> &cells, const UsedColumns &columns)
{
    int lastRow = -1, lastColumn = -1;
    for (const Cell &cell : cells) {
        lastRow = qMax(lastRow, cell.row);
        lastColumn = qMax(lastColumn, columns.gridColumn(cell.column));
    }
    rows.clear();
    rows.fill(QStringList(lastColumn + 1, QString()), lastRow + 1);
    for (const Cell &cell : cells)
        rows[cell.row][columns.gridColumn(cell.column)] = cell.text;
}

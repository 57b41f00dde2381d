#include "goods/WorkbookSheet.h"

QString WorkbookSheet::numberText(double value)
{
    // 15 significant digits is what a spreadsheet keeps; it also drops the noise
    // of binary fractions such as 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

QString WorkbookSheet::tooLarge(int row, int column)
{
    return QStringLiteral("лист больше таблицы товаров: значение в строке %1, столбце %2 (не более %3 строк и %4 "
                          "столбцов)")
        .arg(qint64(row) + 1)
        .arg(qint64(column) + 1)
        .arg(MaxRows)
        .arg(MaxColumns);
}

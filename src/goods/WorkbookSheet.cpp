#include "goods/WorkbookSheet.h"

QString WorkbookSheet::numberText(double value)
{
    // 15 significant digits is what a spreadsheet keeps; it also drops the noise
    // of binary fractions such as 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

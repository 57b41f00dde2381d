#pragma once

#include "goods/WorkbookSheet.h"

#include <QString>

class CancelToken;

// Opens a workbook of either format by its content (a zip is .xlsx, a compound
// document is legacy .xls), whatever its name ends with.
class WorkbookFile
{
public:
    // A cancelled `cancel` ends the reading of a legacy workbook early.
    static bool readFirstSheet(const QString &path, WorkbookSheet &sheet, QString *error,
                               CancelToken *cancel = nullptr);
};

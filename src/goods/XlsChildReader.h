#pragma once

#include "goods/WorkbookSheet.h"

#include <QString>
#include <chrono>

class CancelToken;

// Reads the first sheet of a legacy .xls workbook in a child process,
// orneta-xls-reader, under limits on memory and time: a crash of the
// spreadsheet library, a file it loops on or one it fills memory with ends that
// process and becomes a reason in *error, never a fault of the program.
namespace XlsChildReader
{
// A cancelled `cancel` ends the reader within a tenth of a second.
bool readFirstSheet(const QString &path, WorkbookSheet &sheet, QString *error, CancelToken *cancel = nullptr);

// The longest the reader may take before it is ended (60 s; tests shorten it).
void setTimeLimit(std::chrono::milliseconds limit);

// The reader beside the program, or else the one that ORNETA_XLS_READER names
// (the build's tests).
QString program();
} // namespace XlsChildReader

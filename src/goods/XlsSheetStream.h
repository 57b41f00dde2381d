#pragma once

#include "goods/WorkbookSheet.h"

class QIODevice;

// What orneta-xls-reader hands back to the program: the sheet or the reason it
// could not be read, and the limits it runs under.
namespace XlsSheetStream
{
constexpr unsigned long CpuSeconds = 30;
constexpr unsigned long MemoryBytes = 1024ul * 1024 * 1024;

void writeSheet(QIODevice &out, const WorkbookSheet &sheet);
void writeError(QIODevice &out, const QString &error);
// False with *error set when the stream is an error report or damaged.
bool read(const QByteArray &bytes, WorkbookSheet &sheet, QString *error);
} // namespace XlsSheetStream

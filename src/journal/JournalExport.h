#pragma once

#include "db/repositories/JournalPeriod.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class CancelToken;

// The stored journal of a period written for accountants: the Z reports, the
// documents and the goods lines, as an .xlsx workbook of three sheets or as
// three CSV files beside each other (FILE-z.csv, FILE-receipts.csv,
// FILE-lines.csv, in the code page and layout of the goods CSV files). Numbers
// go out as numbers and dates as date values, with the grids' titles above.
namespace JournalExport
{

enum class Format { Unknown, Workbook, Csv };
// By the extension of the chosen name: .xlsx or .csv.
Format formatOf(const QString &path);
// The three files a CSV export of `path` writes, in the order of the tables.
QStringList csvPaths(const QString &path);

struct Progress {
    std::function<void(qint64 done, qint64 total)> rowsWritten; // now and then, rows of all three tables
    const CancelToken *stop = nullptr;                          // cancelled: the export ends unwritten
};
// Rows written per table: Z reports, documents, goods lines.
using Counts = std::array<qint64, 3>;

// Writes the period to `path`; false with *error in the program's words when it
// cannot (a file exists under the name only once it is completely written).
bool write(const JournalPeriod &period, const QString &path, Counts *counts, QString *error,
           const Progress &progress = {});

} // namespace JournalExport

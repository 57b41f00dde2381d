#pragma once

#include <QString>

// Pieces of the electronic journal reader that the download job and the
// commands share.
namespace JournalReader {

// The register's latest valid Z report in a fiscal-day answer, 0 when none.
// Throws AppError when its number is not an integer, or lies more than
// FiscalDay::MaxAhead above `stored`, the highest Z number already stored.
qint64 latestZ(const QString &answer, qint64 stored);

} // namespace JournalReader

#pragma once

#include <QList>
#include <QString>

class TForm2;
struct RegisterTarget;

// Pieces of the electronic journal reader that the download job and the
// commands share.
namespace JournalReader {

// The register's latest valid Z report in a fiscal-day answer, 0 when none.
// Throws AppError when its number is not an integer, or lies more than
// FiscalDay::MaxAhead above `stored`, the highest Z number already stored.
qint64 latestZ(const QString &answer, qint64 stored);
// The active register (the current row of qry_zn).
RegisterTarget activeRegister(TForm2 &data);
// Every register of the list, in its order; the current row stays where it is.
QList<RegisterTarget> listedRegisters(const TForm2 &data);

} // namespace JournalReader

#pragma once

#include <QDate>
#include <QString>

class Database;

// The history of a register's goods writes written out as a table: a workbook
// (.xlsx) of one sheet, or a CSV file in the layout of the goods files. One row
// per goods line of a write (per changed field), with the write's moment,
// source and kind in front, the titles above.
namespace WriteHistoryExport
{

// Writes the writes of `zn` from `from` to `to` (days included; null dates
// leave the side open) to `path`, by its extension. False with *error in the
// program's words when it cannot (a file exists under the name only once it is
// completely written).
bool write(Database &database, const QString &zn, const QDate &from, const QDate &to, const QString &path,
           QString *error);

} // namespace WriteHistoryExport

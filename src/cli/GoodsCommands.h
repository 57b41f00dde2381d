#pragma once

class CliRun;

// goods read | write | diff | history: the register's goods table to and from
// a goods file, CSV or workbook by the file's extension; the file against the
// register; the history of the writes.
namespace GoodsCommands
{
// Reads the register's goods into the grid (sorted as the window leaves it) and
// saves the grid to exactly --out (.csv or .xlsx).
bool read(CliRun &run);
// Loads the grid from --in (.csv, .xlsx or .xls) and writes it to the register
// in batches of --batch goods (100 when not given); with --changed only the
// goods new to the register or changed on it. The write is kept in the history.
bool write(CliRun &run);
// Loads the grid from --in and prints how it differs from the register's goods:
// a line per changed field (code, field, register value, file value, separated
// by tabs), a line per new goods and per goods only on the register, then
// "новых: a, изменённых: b, без изменений: c, только в РРО: d".
bool diff(CliRun &run);
// Prints the writes of --zn from --from to --to (DD-MM-YY, days included): a
// line per write (moment, source, what was sent), then its goods as the diff
// prints them; with --out FILE.csv|FILE.xlsx writes them to that file instead.
bool history(CliRun &run);
} // namespace GoodsCommands

#pragma once

class CliRun;

// goods read | write: the register's goods table to and from a goods file, CSV
// or workbook by the file's extension.
namespace GoodsCommands
{
// Reads the register's goods into the grid (sorted as the window leaves it) and
// saves the grid to exactly --out (.csv or .xlsx).
bool read(CliRun &run);
// Loads the grid from --in (.csv, .xlsx or .xls) and writes it to the register
// in batches of --batch goods (100 when not given).
bool write(CliRun &run);
} // namespace GoodsCommands

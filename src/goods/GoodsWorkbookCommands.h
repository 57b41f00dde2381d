#pragma once

#include <QString>

struct CommandContext;
struct RegisterPanel;
class GoodsGrid;
struct WorkbookSheet;

// The "XLS" entries of the file menu's goods submenus.
namespace GoodsWorkbookCommands
{

// "Сохранить кодировку" -> "XLS": asks for a name in the goods folder (created
// when missing) and writes the whole grid as a workbook whose sheet is named
// after the serial in the top panel; ".xlsx" is added to a name without extension.
void save(CommandContext &context, GoodsGrid &grid, const RegisterPanel &panel);
// "Открыть кодировку" -> "XLS": asks for an .xls or .xlsx file in the goods
// folder; empty when cancelled. readFile and loadSheet then load it.
QString chooseFile(CommandContext &context, const RegisterPanel &panel);

// Writes `fileName` (".xlsx" added when it has no extension) with the sheet
// `sheetName`; false when it could not be written (reported). Leaves the grid
// marked as matching the file.
bool saveFile(CommandContext &context, GoodsGrid &grid, const QString &fileName, const QString &sheetName);
// Reads the first sheet of an .xls/.xlsx file (on any thread); false when it
// could not be read (reported, unless the context's "Стоп" ended it).
bool readFile(CommandContext &context, const QString &fileName, WorkbookSheet &sheet);
// Loads a sheet read into the grid, sorts the goods by code and leaves the
// grid 15,000 rows long, marked as matching the file; false, with the grid as
// it was, when the sheet holds no goods rows or too many columns (reported
// with `fileName`, the file it was read from).
bool loadSheet(CommandContext &context, GoodsGrid &grid, const WorkbookSheet &sheet, const QString &fileName);
// readFile and loadSheet, for the command line.
bool loadFile(CommandContext &context, GoodsGrid &grid, const QString &fileName);

} // namespace GoodsWorkbookCommands

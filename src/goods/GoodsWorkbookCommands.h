#pragma once

#include <QString>

struct CommandContext;
class GoodsGrid;

// The "XLS" entries of the file menu's goods submenus.
namespace GoodsWorkbookCommands
{

// "Сохранить кодировку" -> "XLS": asks for a name in the goods folder (created
// when missing) and writes the whole grid as a workbook whose sheet is named
// after the serial in the window header; ".xlsx" is added to a name without extension.
void save(CommandContext &context, GoodsGrid &grid);
// "Открыть кодировку" -> "XLS": asks for an .xls or .xlsx file in the goods
// folder, loads its first sheet into the grid, sorts the goods by code and
// leaves the grid 15,000 rows long; true when the grid was loaded.
bool open(CommandContext &context, GoodsGrid &grid);

// The two commands after their dialogs, for the command line: write `fileName`
// (".xlsx" added when it has no extension) or load an .xls/.xlsx file, with the
// commands' log lines and messages. False when the file could not be written or
// read. Both leave the grid marked as matching the file.
bool saveFile(CommandContext &context, GoodsGrid &grid, const QString &fileName);
bool loadFile(CommandContext &context, GoodsGrid &grid, const QString &fileName);

} // namespace GoodsWorkbookCommands

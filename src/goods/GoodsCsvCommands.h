#pragma once

#include <QString>

struct CommandContext;
struct RegisterPanel;
class GoodsGrid;

// The "CSV" entries of the file menu's goods submenus.
namespace GoodsCsvCommands {

// "Сохранить кодировку" -> "CSV": asks for a name in the goods folder (created
// when missing) and writes the whole grid under that name plus ".csv".
void save(CommandContext &context, GoodsGrid &grid, const RegisterPanel &panel);
// "Открыть кодировку" -> "CSV": asks for a file in the goods folder and loads
// the whole grid from it; true when the grid was loaded.
bool open(CommandContext &context, GoodsGrid &grid, const RegisterPanel &panel);

// The two commands after their dialogs, for the command line: write the grid to
// exactly `fileName`, or load the grid from it, with the commands' log lines and
// messages. False when the file could not be written or read (the grid is then
// unchanged). Both leave the grid marked as matching the file.
bool saveFile(CommandContext &context, GoodsGrid &grid, const QString &fileName);
bool loadFile(CommandContext &context, GoodsGrid &grid, const QString &fileName);

} // namespace GoodsCsvCommands

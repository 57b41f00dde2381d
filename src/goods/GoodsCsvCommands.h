#pragma once

struct CommandContext;
class GoodsGrid;

// The "CSV" entries of the file menu's goods submenus.
namespace GoodsCsvCommands {

// "Сохранить кодировку" -> "CSV": asks for a name in the goods folder (created
// when missing) and writes the whole grid under that name plus ".csv".
void save(CommandContext &context, const GoodsGrid &grid);
// "Открыть кодировку" -> "CSV": asks for a file in the goods folder and loads
// the whole grid from it.
void open(CommandContext &context, GoodsGrid &grid);

} // namespace GoodsCsvCommands

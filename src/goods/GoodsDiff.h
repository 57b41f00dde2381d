#pragma once

#include "goods/GoodsCompare.h"
#include "goods/GoodsProgress.h"

struct CommandContext;
struct RegisterTarget;
class GoodsGrid;

// "Сравнить с РРО": the grid's goods against the register's, before anything
// is written.
namespace GoodsDiff
{

// Checks the cells as the write does, reads the register's model, goods and
// barcode support as the write does (with its log lines) and compares the
// grid's goods with them (GoodsCompare); the grid stays as it is. False after
// the message when a cell would not go out as a number, the link failed or the
// register's goods table could not be read.
bool run(CommandContext &context, const RegisterTarget &target, const GoodsGrid &grid, const GoodsProgress &progress,
         GoodsCompare::Result *result);

} // namespace GoodsDiff

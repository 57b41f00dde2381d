#pragma once

#include "goods/GoodsProgress.h"

#include <QString>

struct CommandContext;
struct RegisterTarget;
class GoodsGrid;

// "Считать Коды": replaces the grid's goods with the register's goods table.
namespace GoodsRead {

struct Outcome {
    bool replaced = false; // the grid holds the goods of the answer
    QString model;         // the register's model ("dev_ver")
};

// Reads the model (which decides the barcode column) and the goods table, puts
// the goods into the grid, sorts them by code and shows "завершено". The grid
// changes only when the goods have arrived: a failed goods request ends in the
// link-failure report, a failed model request throws (AppError) to the caller,
// and an answer without a goods array is reported; each leaves the grid as it
// was. A goods object without one of its keys ends the fill there. A stop
// (the context's) leaves the grid half filled, the outcome not `replaced` and
// nothing shown.
Outcome run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const GoodsProgress &progress);

// The model text ("dev_ver") of a decoded /cgi/dev_info answer; throws AppError
// when the answer is not an object with it.
QString deviceVersionOf(const QString &answer);

} // namespace GoodsRead

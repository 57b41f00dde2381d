#pragma once

#include "core/BackgroundTask.h"
#include "goods/GoodsProgress.h"

#include <memory>

struct CommandContext;
struct RegisterTarget;
class GoodsGrid;
class JsonValue;

// "Считать Коды": replaces the grid's goods with the register's goods table.
namespace GoodsRead {

// Empties the grid, reads the model (which decides the barcode column) and the
// goods table, fills the grid in a background job kept in `task`, shows
// "завершено" and, once the job has ended, sorts the rows by code. A failed
// goods request ends in the link-failure report; a failed model request throws
// (AppError) to the caller.
void run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const GoodsProgress &progress,
         std::shared_ptr<BackgroundTask> &task);

// The model text ("dev_ver") of a decoded /cgi/dev_info answer; throws AppError
// when the answer is not an object with it.
QString deviceVersionOf(const QString &answer);

} // namespace GoodsRead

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

// Reads the model (which decides the barcode column) and the goods table, then
// replaces the grid's goods with them in a background job kept in `task`; once
// the job has ended the rows are sorted by code and "завершено" is shown. The
// grid changes only when the goods have arrived: a failed goods request ends in
// the link-failure report, a failed model request throws (AppError) to the
// caller, and an answer without a goods array is reported; each leaves the grid
// as it was.
void run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const GoodsProgress &progress,
         std::shared_ptr<BackgroundTask> &task);

// The model text ("dev_ver") of a decoded /cgi/dev_info answer; throws AppError
// when the answer is not an object with it.
QString deviceVersionOf(const QString &answer);

} // namespace GoodsRead

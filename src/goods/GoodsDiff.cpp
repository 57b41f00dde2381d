/*
 * Compares the grid's goods with the register's goods table without writing anything, using the
 * same checks and register read as a write. The number columns are checked first, then the
 * register is read. When its model keys goods by the УкТ ЗеТ code, that column is checked too.
 * Only then are the register's rows fetched and compared under rules built from the model and
 * barcode support.
 */
#include "goods/GoodsDiff.h"

#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/UserPrompts.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsWire.h"
#include "goods/GoodsWrite.h"
#include "goods/RegisterGoods.h"

namespace GoodsDiff
{

bool run(CommandContext &context, const RegisterTarget &target, const GoodsGrid &grid, const GoodsProgress &progress,
         GoodsCompare::Result *result)
{
    if (!GoodsWrite::refuseNonNumbers(context, grid, progress, GoodsWrite::numberColumns()))
        return false;
    context.log.append(QStringLiteral("сравнение кодов с РРО"));
    RegisterGoods known;
    if (!RegisterGoods::read(context, target, &known))
        return false;
    // This check has to follow the read, because the register's device version decides whether the
    // УкТ ЗеТ column is a key.
    if (GoodsWire::usesUktZedKey(known.deviceVersion) &&
        !GoodsWrite::refuseNonNumbers(context, grid, progress, {GoodsGrid::UktZed}))
        return false;
    QList<QStringList> held;
    if (!known.rowsOrReport(context, &held))
        return false;
    *result = GoodsCompare::compare(grid, held, GoodsCompare::Rules::of(known.deviceVersion, known.barcodes));
    return true;
}

} // namespace GoodsDiff

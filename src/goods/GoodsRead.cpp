/*
 * Reads the register's model and goods table over its link and refills the grid from the answer.
 * run asks /cgi/dev_info for the model first, and a failure there throws. It then fetches
 * /cgi/tbl/PLU inside guardedExchange and parses the goods array. Only after that does it clear
 * the grid, set the column count for the model and fill the rows block by block through fill. A
 * finished fill is sorted by code and marked unmodified. A cancel through the context's token is
 * checked before each goods object.
 */
#include "goods/GoodsRead.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/CancelToken.h"
#include "core/Json.h"
#include "core/UserPrompts.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsSort.h"
#include "goods/GoodsWire.h"
#include "register/AnswerText.h"
#include "register/RegisterLink.h"

namespace GoodsRead {
namespace {

// After a complete fill the grid keeps at least this many rows, the title row included.
constexpr int FillRows = 15000;
// The counter moves once a block of rows is in the grid.
constexpr int BlockRows = 500;

bool stopped(const CommandContext &context)
{
    return context.cancel && context.cancel->isCancelled();
}

// The goods of the array from row 1 on. Ends early at a goods object that
// lacks a key, with the cells of that object already mapped; false then, or
// when stopped.
bool fill(CommandContext &context, const JsonValue &goods, GoodsGrid &grid, const GoodsProgress &progress)
{
    QList<QStringList> block;
    int firstRow = 1;
    const qsizetype count = goods.size();
    for (qsizetype k = 0; k < count; ++k) {
        if (stopped(context))
            return false;
        GoodsWire::MappedRow row = GoodsWire::rowFromJson(goods.at(k));
        block.append(std::move(row.cells));
        // The incomplete object's cells are still written, together with the rows buffered before
        // it.
        if (!row.complete) {
            grid.setRowBlock(firstRow, block);
            // Here k is the index of the incomplete object, which equals the number of goods
            // before it.
            progress.showCounter(k);
            return false;
        }
        if (block.size() == BlockRows) {
            grid.setRowBlock(firstRow, block);
            progress.showCounter(k);
            // Goods k goes to grid row k + 1. After goods 0 to 499 the last index is 499, so the
            // next block starts at row 501.
            firstRow = int(k) + 2;
            block.clear();
        }
    }
    // Writes the last, partial block; setRowBlock ignores an empty block.
    grid.setRowBlock(firstRow, block);
    if (progress.scrollToTop)
        progress.scrollToTop();
    progress.showCounter(count);
    // This only grows the grid. A grid already larger keeps its rows, which clearGoods has
    // emptied.
    if (grid.rows() < FillRows)
        grid.setRows(FillRows);
    context.log.append(QStringLiteral("JSON stop"));
    return true;
}

} // namespace

QString deviceVersionOf(const QString &answer)
{
    QString error;
    const JsonValue info = JsonValue::parse(answer, &error);
    // The parse error is shown when there is one; a parse that gives no object gets a fixed reason
    // instead.
    if (!info.isObject())
        throw AppError(QStringLiteral("Ответ РРО на /cgi/dev_info не прочитан: ")
                       + (error.isEmpty() ? QStringLiteral("ожидался объект JSON") : error));
    const JsonValue version = info[QStringLiteral("dev_ver")];
    if (!version.isDefined())
        throw AppError(QStringLiteral("В ответе РРО на /cgi/dev_info нет \"dev_ver\""));
    return version.value();
}

Outcome run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const GoodsProgress &progress)
{
    Outcome outcome;
    progress.showCounter(QStringLiteral("Чтение"));
    progress.showCounter(QStringLiteral("0"));

    // The grid keeps its rows until the goods have arrived: a register that does
    // not answer costs the user nothing.
    auto client = httpsetup(context, target);
    outcome.model = deviceVersionOf(DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/dev_info"))));
    context.log.append(QStringLiteral("чтение кодов из РРО"));

    QString answer;
    if (!guardedExchange(context, [&] {
            context.log.append(QStringLiteral("Get запрос /cgi/tbl/PLU"));
            answer = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/tbl/PLU")));
        }))
        return outcome;
    // The client is released as soon as the answer is in, before parsing.
    client.reset();

    QString failure;
    const JsonValue goods = GoodsWire::goodsArray(answer, &failure);
    if (!failure.isEmpty()) {
        context.log.append(QStringLiteral("Ответ РРО не прочитан"));
        context.prompts.message(QStringLiteral("Ошибка"),
                                QStringLiteral("Ответ РРО не прочитан, таблица кодов не изменена\n/cgi/tbl/PLU: ") +
                                    failure);
        return outcome;
    }
    // The old goods are cleared only now, when a parsed goods array is in hand.
    grid.clearGoods();
    grid.setColumns(GoodsWire::columnsFor(outcome.model));
    // fill's result is not checked, so an incomplete goods object still counts as replaced. Only a
    // cancel, tested next, ends the run without sorting.
    fill(context, goods, grid, progress);
    if (stopped(context))
        return outcome;
    outcome.replaced = true;
    GoodsSort::sortByCode(grid);
    // Sorting reorders rows, which sets the mark, so the mark is cleared after the sort.
    grid.setModified(false);
    context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), QStringLiteral("завершено"));
    return outcome;
}

} // namespace GoodsRead

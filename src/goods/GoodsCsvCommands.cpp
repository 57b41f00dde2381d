/*
 * Runs the CSV save and open commands. The dialog variants ask GoodsFolder for a file name and
 * pass it to saveFile or loadFile. Those two do the work through GoodsCsv and report the result
 * through the context's prompts. The grid's modified mark is cleared only after a successful write
 * or read, so a failure leaves the mark as it was.
 */
#include "goods/GoodsCsvCommands.h"

#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/UserPrompts.h"
#include "goods/GoodsCsv.h"
#include "goods/GoodsFolder.h"
#include "goods/GoodsGrid.h"

namespace GoodsCsvCommands {
namespace {
const QString Filter = QStringLiteral("CSV (*.csv);;Все файлы (*)");
}

void save(CommandContext &context, GoodsGrid &grid, const RegisterPanel &panel)
{
    const QString chosen = GoodsFolder::askSaveName(context, panel, Filter);
    if (chosen.isEmpty())
        return;
    // The extension is added here on every save, not by the dialog's filter.
    saveFile(context, grid, chosen + QStringLiteral(".csv"));
}

bool saveFile(CommandContext &context, GoodsGrid &grid, const QString &fileName)
{
    context.log.append(QStringLiteral("запись файла"));
    QString reason;
    if (!GoodsCsv::save(grid, fileName, &reason)) {
        context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Ошибка записи файла\n") + reason);
        return false;
    }
    grid.setModified(false);
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные записаны"));
    return true;
}

bool open(CommandContext &context, GoodsGrid &grid, const RegisterPanel &panel)
{
    const QString chosen = GoodsFolder::askOpenName(context, panel, Filter, QStringLiteral("*.csv"));
    // The && short-circuits: a cancelled dialog gives an empty name and returns false without
    // calling loadFile.
    return !chosen.isEmpty() && loadFile(context, grid, chosen);
}

bool loadFile(CommandContext &context, GoodsGrid &grid, const QString &fileName)
{
    QList<QStringList> lines;
    QString reason;
    if (!GoodsCsv::read(fileName, lines, &reason)) {
        context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Ошибка чтения файла\n") + reason);
        return false;
    }
    // The success message comes before the grid is filled. read has already parsed the whole file
    // into `lines`, and load reports no failure, so the outcome is known at this point.
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные считаны"));
    GoodsCsv::load(grid, lines);
    grid.setModified(false);
    return true;
}

} // namespace GoodsCsvCommands

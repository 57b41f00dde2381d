#include "goods/GoodsCsvCommands.h"

#include "core/Session.h"
#include "goods/GoodsCsv.h"
#include "goods/GoodsFolder.h"

namespace GoodsCsvCommands {
namespace {
const QString Filter = QStringLiteral("CSV (*.csv);;Все файлы (*)");
}

void save(CommandContext &context, const GoodsGrid &grid)
{
    const QString chosen = GoodsFolder::askSaveName(context, Filter);
    if (chosen.isEmpty())
        return;
    saveFile(context, grid, chosen + QStringLiteral(".csv"));
}

bool saveFile(CommandContext &context, const GoodsGrid &grid, const QString &fileName)
{
    context.log.append(QStringLiteral("запись файла"));
    if (!GoodsCsv::save(grid, fileName)) {
        context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Ошибка записи файла"));
        return false;
    }
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные записаны"));
    return true;
}

void open(CommandContext &context, GoodsGrid &grid)
{
    const QString chosen = GoodsFolder::askOpenName(context, Filter, QStringLiteral("*.csv"));
    if (chosen.isEmpty())
        return;
    loadFile(context, grid, chosen);
}

bool loadFile(CommandContext &context, GoodsGrid &grid, const QString &fileName)
{
    QList<QStringList> lines;
    if (!GoodsCsv::read(fileName, lines)) {
        context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Ошибка чтения файла"));
        return false;
    }
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные считаны"));
    GoodsCsv::load(grid, lines);
    return true;
}

} // namespace GoodsCsvCommands

#include "goods/GoodsWorkbookCommands.h"

#include "core/Session.h"
#include "goods/GoodsFolder.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsSort.h"
#include "goods/GoodsWorkbook.h"
#include "goods/WorkbookFile.h"
#include "goods/XlsxWriter.h"

#include <QDir>

namespace GoodsWorkbookCommands
{
namespace
{
const QString Filter = QStringLiteral("Книги (*.xls *.xlsx);;Все файлы (*)");
constexpr int RowsAfterLoad = 15000;

// The failure text and its reason on a second line.
void reportFailure(CommandContext &context, const QString &text, const QString &reason)
{
    context.prompts.message(QStringLiteral("Ошибка"), reason.isEmpty() ? text : text + QLatin1Char('\n') + reason);
}
} // namespace

void save(CommandContext &context, GoodsGrid &grid)
{
    context.log.append(QDir::toNativeSeparators(GoodsFolder::goodsFolder(context.session)));
    const QString chosen = GoodsFolder::askSaveName(context, Filter);
    if (chosen.isEmpty())
        return;
    saveFile(context, grid, chosen);
}

bool saveFile(CommandContext &context, GoodsGrid &grid, const QString &fileName)
{
    context.log.append(QStringLiteral("запись файла"));
    QString error;
    if (!XlsxWriter::write(XlsxWriter::withExtension(fileName), context.session.serialText, GoodsWorkbook::sheetRows(grid),
                           &error)) {
        reportFailure(context, QStringLiteral("Ошибка записи файла"), error);
        return false;
    }
    grid.setModified(false);
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные записаны"));
    return true;
}

bool open(CommandContext &context, GoodsGrid &grid)
{
    const QString chosen = GoodsFolder::askOpenName(context, Filter, QStringLiteral("*.xls*"));
    return !chosen.isEmpty() && loadFile(context, grid, chosen);
}

bool loadFile(CommandContext &context, GoodsGrid &grid, const QString &fileName)
{
    context.log.append(QStringLiteral("чтение файла"));
    // The whole sheet is read before the grid changes: a broken file leaves it as it was.
    WorkbookSheet sheet;
    QString error;
    if (!WorkbookFile::readFirstSheet(fileName, sheet, &error) || !GoodsWorkbook::loadSheet(grid, sheet, &error)) {
        reportFailure(context, QStringLiteral("Ошибка чтения файла"),
                      QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + error);
        return false;
    }
    GoodsSort::ShellSortC(grid, GoodsGrid::Code, 1, grid.rows() - 3);
    grid.setRows(RowsAfterLoad);
    grid.setModified(false);
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные считаны"));
    return true;
}

} // namespace GoodsWorkbookCommands

/*
 * Carries out the workbook menu commands around GoodsWorkbook and XlsxWriter: asks for a file,
 * logs each step, reports failures as a message with the reason on a second line, and marks the
 * grid unmodified only after a write or a load succeeds. A load is split in two steps: readFile
 * reads the whole sheet, then loadSheet fills the grid, sorts it and lengthens it.
 */
#include "goods/GoodsWorkbookCommands.h"

#include "core/ActivityLog.h"
#include "core/CancelToken.h"
#include "core/CommandContext.h"
#include "core/UserPrompts.h"
#include "goods/GoodsFolder.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsSort.h"
#include "goods/GoodsWorkbook.h"
#include "goods/WorkbookFile.h"
#include "goods/XlsxWriter.h"
#include "register/RegisterPanel.h"

#include <QDir>

namespace GoodsWorkbookCommands
{
namespace
{
const QString Filter = QStringLiteral("Книги (*.xls *.xlsx);;Все файлы (*)");
// The row count of the grid after a load, kept apart from the sort range.
constexpr int RowsAfterLoad = 15000;

// The failure text and its reason on a second line.
void reportFailure(CommandContext &context, const QString &text, const QString &reason)
{
    // An empty reason leaves only the failure text.
    context.prompts.message(QStringLiteral("Ошибка"), reason.isEmpty() ? text : text + QLatin1Char('\n') + reason);
}
} // namespace

void save(CommandContext &context, GoodsGrid &grid, const RegisterPanel &panel)
{
    context.log.append(QDir::toNativeSeparators(GoodsFolder::goodsFolder(panel)));
    const QString chosen = GoodsFolder::askSaveName(context, panel, Filter);
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    saveFile(context, grid, chosen, panel.serial);
}

bool saveFile(CommandContext &context, GoodsGrid &grid, const QString &fileName, const QString &sheetName)
{
    context.log.append(QStringLiteral("запись файла"));
    QString error;
    if (!XlsxWriter::write(XlsxWriter::withExtension(fileName), sheetName, GoodsWorkbook::sheetRows(grid), &error)) {
        reportFailure(context, QStringLiteral("Ошибка записи файла"), error);
        return false;
    }
    grid.setModified(false);
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные записаны"));
    return true;
}

QString chooseFile(CommandContext &context, const RegisterPanel &panel)
{
    return GoodsFolder::askOpenName(context, panel, Filter, QStringLiteral("*.xls*"));
}

bool readFile(CommandContext &context, const QString &fileName, WorkbookSheet &sheet)
{
    context.log.append(QStringLiteral("чтение файла"));
    QString error;
    if (WorkbookFile::readFirstSheet(fileName, sheet, &error, context.cancel))
        return true;
    // Without a cancel token a failure is always reported; a cancelled read is not.
    if (!context.cancel || !context.cancel->isCancelled())
        reportFailure(context, QStringLiteral("Ошибка чтения файла"),
                      QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + error);
    return false;
}

bool loadSheet(CommandContext &context, GoodsGrid &grid, const WorkbookSheet &sheet, const QString &fileName)
{
    // The whole sheet was read before the grid changes: a broken file leaves it as it was.
    QString error;
    if (!GoodsWorkbook::loadSheet(grid, sheet, &error)) {
        reportFailure(context, QStringLiteral("Ошибка чтения файла"),
                      QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + error);
        return false;
    }
    // GoodsWorkbook::loadSheet leaves rows() = R + 2 with goods in rows 1..R-1, which is rows() -
    // 3; for a 5-row sheet that is 7 rows and goods 1..4.
    GoodsSort::ShellSortC(grid, GoodsGrid::Code, 1, grid.rows() - 3);
    // The grid is lengthened only after the sort, so the empty rows stay out of it.
    grid.setRows(RowsAfterLoad);
    grid.setModified(false);
    context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные считаны"));
    return true;
}

bool loadFile(CommandContext &context, GoodsGrid &grid, const QString &fileName)
{
    WorkbookSheet sheet;
    // loadSheet runs only after a successful read.
    return readFile(context, fileName, sheet) && loadSheet(context, grid, sheet, fileName);
}

} // namespace GoodsWorkbookCommands

#include "cli/GoodsCommands.h"

#include "cli/CliCommand.h"
#include "cli/EachRegister.h"
#include "goods/GoodsCsvCommands.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsWorkbookCommands.h"
#include "goods/GoodsWrite.h"
#include "register/RegisterTarget.h"

#include <QFileInfo>

namespace GoodsCommands
{
namespace
{
enum class FileKind { Unknown, Csv, Workbook };

// By the extension; .xls only where it is read.
FileKind kindOf(const QString &path, bool reading)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return FileKind::Csv;
    if (suffix == QLatin1String("xlsx") || (reading && suffix == QLatin1String("xls")))
        return FileKind::Workbook;
    return FileKind::Unknown;
}

bool refuseKind(CliRun &run, const QString &path, const QString &kinds)
{
    run.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Файл %1: нужен файл %2").arg(path, kinds));
    return false;
}
} // namespace

bool read(CliRun &run)
{
    const QString out = run.option(QStringLiteral("out"));
    const FileKind kind = kindOf(out, false);
    if (kind == FileKind::Unknown)
        return refuseKind(run, out, QStringLiteral(".csv или .xlsx"));
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    GoodsGrid grid;
    std::shared_ptr<BackgroundTask> task;
    GoodsRead::run(context, target, grid, {}, task);
    // A failed read leaves nothing worth saving.
    if (run.failed())
        return false;
    return kind == FileKind::Csv ? GoodsCsvCommands::saveFile(context, grid, out)
                                 : GoodsWorkbookCommands::saveFile(context, grid, out);
}

bool write(CliRun &run)
{
    const QString in = run.option(QStringLiteral("in"));
    const FileKind kind = kindOf(in, true);
    if (kind == FileKind::Unknown)
        return refuseKind(run, in, QStringLiteral(".csv, .xlsx или .xls"));
    const bool many = EachRegister::isMany(run);
    QList<RegisterTarget> targets(1);
    if (many ? !EachRegister::chosen(run, &targets) : !run.registerTarget(&targets.first()))
        return false;
    const QString batch = run.option(QStringLiteral("batch"), QStringLiteral("100"));
    auto load = [&](CommandContext &context, GoodsGrid &grid) {
        return kind == FileKind::Csv ? GoodsCsvCommands::loadFile(context, grid, in)
                                     : GoodsWorkbookCommands::loadFile(context, grid, in);
    };
    CommandContext context = run.context();
    GoodsGrid grid;
    // A file that does not load stops the command before any register is asked.
    if (!load(context, grid))
        return false;
    if (!many) {
        GoodsWrite::run(context, targets.first(), grid, batch, {});
        return true;
    }
    // The write fits the grid to each register's model, so each gets the file
    // afresh; the write itself refuses a register that answers with another serial.
    EachRegister::run(run, targets, [&](CommandContext &each, const RegisterTarget &target) {
        GoodsGrid table;
        if (!load(each, table))
            return QString();
        return GoodsWrite::run(each, target, table, batch, {});
    });
    return !run.failed();
}

} // namespace GoodsCommands

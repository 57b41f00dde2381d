#include "cli/GoodsCommands.h"

#include "cli/CliCommand.h"
#include "cli/EachRegister.h"
#include "db/repositories/WriteHistoryRepository.h"
#include "goods/GoodsCsvCommands.h"
#include "goods/GoodsDiff.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsWorkbookCommands.h"
#include "goods/GoodsWrite.h"
#include "goods/GoodsWriteHistory.h"
#include "goods/WriteHistoryExport.h"
#include "register/RegisterPanel.h"
#include "register/RegisterTarget.h"

#include <QFileInfo>
#include <cstdio>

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

// The goods file of --in, loaded into `grid`; false after the message.
bool loadInput(CliRun &run, CommandContext &context, GoodsGrid &grid)
{
    const QString in = run.option(QStringLiteral("in"));
    switch (kindOf(in, true)) {
    case FileKind::Csv:
        return GoodsCsvCommands::loadFile(context, grid, in);
    case FileKind::Workbook:
        return GoodsWorkbookCommands::loadFile(context, grid, in);
    case FileKind::Unknown:
        break;
    }
    return refuseKind(run, in, QStringLiteral(".csv, .xlsx или .xls"));
}

// One line of fields separated by tabs; a tab or line break inside a field
// (a name may hold one) becomes a blank.
void printFields(QStringList fields)
{
    for (QString &field : fields)
        for (QChar &c : field)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
    std::printf("%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
    std::fflush(stdout);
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
    GoodsRead::run(context, target, grid, {});
    // A failed read leaves nothing worth saving.
    if (run.failed())
        return false;
    // The sheet is named as the window names it before any register check.
    return kind == FileKind::Csv ? GoodsCsvCommands::saveFile(context, grid, out)
                                 : GoodsWorkbookCommands::saveFile(context, grid, out, RegisterPanel().serial);
}

bool write(CliRun &run)
{
    const QString in = run.option(QStringLiteral("in"));
    if (kindOf(in, true) == FileKind::Unknown)
        return refuseKind(run, in, QStringLiteral(".csv, .xlsx или .xls"));
    const bool many = EachRegister::isMany(run);
    QList<RegisterTarget> targets;
    if (many) {
        if (!EachRegister::chosen(run, &targets))
            return false;
    } else if (!run.registerTarget(&targets.emplace_back())) {
        return false;
    }
    // Every write is kept in the database's history.
    Database *history = run.database();
    if (!history)
        return false;
    const GoodsWrite::Request request{run.option(QStringLiteral("batch"), QStringLiteral("100")),
                                      run.hasOption(QStringLiteral("changed")), QFileInfo(in).absoluteFilePath()};
    CommandContext context = run.context();
    GoodsGrid grid;
    // A file that does not load stops the command before any register is asked.
    if (!loadInput(run, context, grid))
        return false;
    if (!many) {
        GoodsWrite::run(context, targets.first(), grid, request, {}, *history);
        return true;
    }
    // The write fits the grid to each register's model and compares it with each
    // register's goods, so each gets the file afresh; the write itself refuses a
    // register that answers with another serial.
    EachRegister::run(run, targets, [&](CommandContext &each, const RegisterTarget &target) {
        GoodsGrid table;
        if (!loadInput(run, each, table))
            return QString();
        return GoodsWrite::run(each, target, table, request, {}, *history);
    });
    return !run.failed();
}

bool diff(CliRun &run)
{
    RegisterTarget target;
    CommandContext context = run.context();
    GoodsGrid grid;
    if (!loadInput(run, context, grid) || !run.registerTarget(&target))
        return false;
    GoodsCompare::Result result;
    if (!GoodsDiff::run(context, target, grid, {}, &result))
        return false;
    for (const GoodsCompare::Line &line : result.lines())
        printFields({line.code, line.what, line.registerValue, line.gridValue});
    printFields({result.summary()});
    return true;
}

bool history(CliRun &run)
{
    QDate from, to;
    if (!run.dateOption(QStringLiteral("from"), QDate(), &from) || !run.dateOption(QStringLiteral("to"), QDate(), &to))
        return false;
    Database *database = run.database();
    if (!database)
        return false;
    const QString zn = run.option(QStringLiteral("zn"));
    if (run.hasOption(QStringLiteral("out"))) {
        QString error;
        if (!WriteHistoryExport::write(*database, zn, from, to, run.option(QStringLiteral("out")), &error)) {
            run.prompts.message(QStringLiteral("Ошибка"), error);
            return false;
        }
        return true;
    }
    const WriteHistoryRepository repository(*database);
    for (const WriteHistoryEntry &write : repository.writes(zn, from, to)) {
        printFields({write.moment.toString(QStringLiteral("dd-MM-yy HH:mm:ss")), write.source,
                     write.changedOnly ? QStringLiteral("изменения") : QStringLiteral("все"),
                     QStringLiteral("отправлено: %1, без изменений: %2").arg(write.sent).arg(write.unchanged)});
        for (const WriteHistoryLine &line : repository.lines(write.id)) {
            QStringList fields = {line.code, line.field.isEmpty() ? line.state : GoodsWriteHistory::fieldTitle(line),
                                  line.oldValue, line.newValue};
            if (!line.refused.isEmpty())
                fields << QStringLiteral("отказ РРО: ") + line.refused;
            printFields(fields);
        }
    }
    return true;
}

} // namespace GoodsCommands

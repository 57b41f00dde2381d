#include "cli/ReportCliCommands.h"

#include "cli/CliCommand.h"
#include "db/QueryRows.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/RegisterList.h"
#include "reports/Report.h"
#include "reports/ReportCommands.h"
#include "reports/ReportExport.h"
#include "reports/ReportSettings.h"
#include "reports/SalesFilter.h"

#include <QDir>
#include <QFileInfo>

namespace ReportCliCommands
{
namespace
{
const QString ErrorCaption = QStringLiteral("Ошибка");

// The file of TEMPLATE: the path itself, else a name in the templates' folder with ".fr3" added
// when it has no extension. Empty when there is no such file.
QString templateFile(const QString &name, const QString &templateFolder)
{
    if (QFileInfo(name).isFile())
        return name;
    QString file = QDir(templateFolder).filePath(name);
    if (QFileInfo(name).suffix().isEmpty())
        file += QStringLiteral(".fr3");
    return QFileInfo(file).isFile() ? file : QString();
}
// The data as the window shows it after the same filter: the register's sales
// lines sorted as the command wants them, its goods-type totals of the period,
// its Z reports and the receipts of the first.
ReportCommands::ReportData registerData(Database &database, const QString &zn, ReportCommands::Command command,
                                        SalesQuery &sales, const ReportCommands::Inputs &inputs)
{
    const QDate from = inputs.from.date(), to = inputs.to.date();
    ReportCommands::prepareSales(command, sales, inputs);
    const RowQuery zReports = JournalQueries::zReports(zn);
    const QueryRows firstZ = QueryRows::read(database, zReports);
    const std::optional<qint64> z =
        firstZ.rowCount() > 0 ? std::optional<qint64>(firstZ.value(0, QStringLiteral("z")).toLongLong()) : std::nullopt;
    return {sales.rows(zn), JournalQueries::typeTotals(zn, from, to), ReportCommands::receipts(command, zn, z, inputs),
            zReports};
}
} // namespace

bool report(CliRun &run)
{
    const QString out = run.option(QStringLiteral("out"));
    ReportExport::Format format;
    if (!ReportExport::formatOf(out, &format)) {
        run.prompts.message(ErrorCaption, QStringLiteral("Файл %1: нужен файл .pdf, .rtf или .xlsx").arg(out));
        return false;
    }
    const QString name = run.arguments.value(0);
    const QString file = templateFile(name, run.start.templateFolder);
    if (file.isEmpty()) {
        run.prompts.message(ErrorCaption, QStringLiteral("Нет шаблона отчёта %1").arg(name));
        return false;
    }
    // The filter panel as the sales tab starts with it, changed by the options.
    QDate from, to;
    if (!run.dateOption(QStringLiteral("from"), QDate(2020, 1, 1), &from) ||
        !run.dateOption(QStringLiteral("to"), QDate::currentDate(), &to))
        return false;
    const SalesQuery::Panel panel{QDateTime(from, QTime(0, 0, 0)), QDateTime(to, QTime(23, 59, 59)),
                                  run.option(QStringLiteral("tax"), QStringLiteral("все")),
                                  run.option(QStringLiteral("code-from")), run.option(QStringLiteral("code-to"))};
    QString where;
    QVariantMap values;
    if (!SalesQuery::condition(panel, &where, &values)) {
        run.prompts.message(ErrorCaption, QStringLiteral("--code-from и --code-to должны быть числами"));
        return false;
    }

    Database *database = run.database();
    if (!database)
        return false;
    // The register of --zn, else the first of the list, as the window starts with it.
    QString zn;
    RegisterRepository registers(*database);
    if (run.hasOption(QStringLiteral("zn"))) {
        CommandContext context = run.context();
        const std::optional<RegisterRow> listed =
            RegisterList::listed(registers, context, run.option(QStringLiteral("zn")));
        if (!listed)
            return false;
        zn = listed->zn;
    } else if (const QList<RegisterRow> all = registers.all(); !all.isEmpty()) {
        zn = all.first().zn;
    }
    SalesQuery sales;
    SalesFilter::apply(sales, panel, run.log);
    sales.setNameFilter(run.option(QStringLiteral("name")));
    const ReportCommands::Command command = ReportCommands::commandOfTemplate(file);
    ReportCommands::Inputs inputs;
    inputs.from = panel.from;
    inputs.to = panel.to;
    const ReportCommands::ReportData data = registerData(*database, zn, command, sales, inputs);

    Report loaded;
    loaded.loadFromFile(file);
    // "Приказ 49" covers the period of --from and --to as well.
    const ReportCommands::UserDates dates{from, to, from, to};
    const ReportBindings bindings = ReportCommands::bindings(
        loaded.reportTemplate(), *database, data, [dates](const QString &field) { return dates.value(field); });
    PreparedReport pages;
    QString notes;
    ReportLimits limits;
    limits.pageLimit = ReportSettings::pageLimit(run.start.databaseFile);
    if (!Report::prepare(loaded.reportTemplate(), loaded.loadError(), bindings, pages, &notes, limits)) {
        run.prompts.message(ErrorCaption, QStringLiteral("Отчёт не подготовлен: ") + notes);
        return false;
    }
    if (!notes.isEmpty())
        run.log.append(QStringLiteral("Не напечатано из шаблона: ") + notes);
    QString error;
    if (!ReportExport::write(pages, format, out, &error)) {
        run.prompts.message(ErrorCaption, QStringLiteral("Ошибка записи файла\n") + error);
        return false;
    }
    return true;
}

} // namespace ReportCliCommands

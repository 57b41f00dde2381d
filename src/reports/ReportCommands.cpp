/*
 * Maps each report command to its template file and back, and sorts the sales list as a command
 * needs. It also chooses the receipt query and reads the rows a template binds. Only the data sets
 * the template uses are read, each into a row snapshot under its fixed template name. The user
 * data set answers the picker dates by field name.
 */
#include "reports/ReportCommands.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "db/QueryRows.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/SalesQuery.h"
#include "reports/QueryReportRows.h"

#include <QFileInfo>

namespace ReportCommands {
namespace {

const char *templateFile(Command command)
{
    switch (command) {
    case Command::SalesFull: return "RepFull.fr3";
    case Command::SalesByGoods: return "RepGr.fr3";
    case Command::SalesByGoodsShort: return "RepGrSk.fr3";
    case Command::SalesByGoodsForDate: return "RepGrDt.fr3";
    case Command::Receipts: return "RepCh.fr3";
    case Command::UserTemplate: return "RepUser.fr3";
    case Command::Order49: return "RepNak.fr3";
    }
    // This is reached only with a value outside the enum, and it falls back to the user template.
    return "RepUser.fr3";
}

} // namespace

QString templatePath(Command command, const QString &templateFolder)
{
    return templateFolder + QLatin1Char('/') + QString::fromLatin1(templateFile(command));
}

Command commandOfTemplate(const QString &templateName)
{
    // Names are matched by base name without regard to case, so a path or another casing still
    // finds its command. For example, "C:/x/repgr.FR3" gives the base "repgr", which matches
    // "RepGr" and so gives SalesByGoods.
    const QString base = QFileInfo(templateName).completeBaseName();
    for (Command c : {Command::SalesFull, Command::SalesByGoods, Command::SalesByGoodsShort, Command::SalesByGoodsForDate,
                      Command::Receipts, Command::UserTemplate, Command::Order49})
        if (QFileInfo(QString::fromLatin1(templateFile(c))).completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
            return c;
    return Command::UserTemplate;
}

bool isSalesReport(Command command)
{
    switch (command) {
    case Command::SalesFull:
    case Command::SalesByGoods:
    case Command::SalesByGoodsShort:
    case Command::SalesByGoodsForDate: return true;
    case Command::Receipts:
    case Command::UserTemplate:
    case Command::Order49: return false;
    }
    return false;
}

void prepareSales(Command command, SalesQuery &sales, const Inputs &inputs)
{
    switch (command) {
    case Command::SalesFull:
    case Command::SalesByGoods:
    case Command::SalesByGoodsShort:
        // The three full and short reports sort by the grid's second column only when auto sort is
        // on. The report for a date always sorts by the first column. In both cases the sort is
        // descending, since the flag passed is false.
        if (inputs.autoSort)
            sales.sortBy(inputs.secondColumnField, false);
        return;
    case Command::SalesByGoodsForDate:
        sales.sortBy(inputs.firstColumnField, false);
        return;
    case Command::Receipts:
    case Command::UserTemplate:
    case Command::Order49: return;
    }
}

RowQuery receipts(Command command, const QString &zn, std::optional<qint64> z, const Inputs &inputs)
{
    // The register comes from the current Z report: none without one.
    const QString ofZReport = z ? zn : QString();
    // The period report runs even without a Z report, but it is then given an empty register
    // instead of zn.
    if (command == Command::Receipts)
        return JournalQueries::documentsInPeriod(ofZReport, inputs.from, inputs.to);
    return z ? JournalQueries::documents(zn, *z) : JournalQueries::noDocuments();
}

ReportBindings bindings(const ReportTemplate &tpl, Database &database, const ReportData &data,
                        std::function<QString(const QString &)> userValue)
{
    // The four template names are fixed. Names 1 to 4 bind the sales lines, type totals, receipts
    // and Z reports, in that order.
    const QList<std::pair<QString, const RowQuery *>> names{{QStringLiteral("frxDBDataset1"), &data.salesLines},
                                                            {QStringLiteral("frxDBDataset2"), &data.typeTotals},
                                                            {QStringLiteral("frxDBDataset3"), &data.receipts},
                                                            {QStringLiteral("frxDBDataset4"), &data.zReports}};
    QStringList known;
    for (const auto &n : names)
        known << n.first;
    const QStringList used = tpl.usedDataSets(known);
    ReportBindings b;
    // Only what the template reads is read: the sales lines may be a million rows.
    for (const auto &[name, query] : names)
        if (used.contains(name))
            b.dataSets.insert(name, std::make_shared<QueryReportRows>(QueryRows::read(database, *query)));
    b.userValue = std::move(userValue);
    return b;
}

QString UserDates::value(const QString &field) const
{
    // Field names must match exactly, including case. Each known date is rendered by
    // Formats::shortDateText, and any other name gives empty text.
    if (field == QLatin1String("NmyDate1"))
        return Formats::shortDateText(nmyDate1);
    if (field == QLatin1String("NmyDate2"))
        return Formats::shortDateText(nmyDate2);
    if (field == QLatin1String("ZmyDate1"))
        return Formats::shortDateText(zmyDate1);
    if (field == QLatin1String("ZmyDate2"))
        return Formats::shortDateText(zmyDate2);
    return {};
}

} // namespace ReportCommands

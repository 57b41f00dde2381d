#include "reports/ReportCommands.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "db/TForm2.h"
#include "reports/DataSetSnapshot.h"

#include <QFileInfo>

namespace ReportCommands {
namespace {

const char *templateFile(Command command)
{
    switch (command) {
    case N23: return "RepFull.fr3";
    case N24: return "RepGr.fr3";
    case N25: return "RepGrSk.fr3";
    case N26: return "RepGrDt.fr3";
    case g3: return "RepCh.fr3";
    case N31: return "RepUser.fr3";
    case G2: return "RepNak.fr3";
    }
    return "RepUser.fr3";
}

void sortSales(DataSet &sales, const QString &field)
{
    // Sorting closed rows is refused, as a title click is.
    if (!sales.isOpen())
        throw AppError(QStringLiteral("Набор данных %1 закрыт").arg(sales.name()));
    sales.sortBy(field + QStringLiteral(" ASC"));
}

} // namespace

QString templatePath(Command command, const QString &workingDirectory)
{
    return workingDirectory + QStringLiteral("/Report/") + QString::fromLatin1(templateFile(command));
}

Command commandOfTemplate(const QString &templateName)
{
    const QString base = QFileInfo(templateName).completeBaseName();
    for (Command c : {N23, N24, N25, N26, g3, N31, G2})
        if (QFileInfo(QString::fromLatin1(templateFile(c))).completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
            return c;
    return N31;
}

void prepareData(Command command, TForm2 &data, const Inputs &inputs)
{
    switch (command) {
    case N23:
    case N24:
    case N25:
        if (inputs.autoSort)
            sortSales(*data.qry_rep, inputs.secondColumnField);
        break;
    case N26: sortSales(*data.qry_rep, inputs.firstColumnField); break;
    case g3: {
        DataSet &receipts = *data.qry_ch;
        receipts.close();
        receipts.setSql(QString());
        receipts.setSql(QStringLiteral("select * from tb_ch  where  data_ch BETWEEN  :datN and :datK ")
                        + QStringLiteral(" AND zn=:zn"));
        receipts.setParam(QStringLiteral("datN"), inputs.from);
        receipts.setParam(QStringLiteral("datK"), inputs.to);
        receipts.open();
        return;
    }
    case N31:
    case G2: return;
    }
    // The sales commands show every receipt line of every register on the journal tab.
    DataSet &lines = *data.qry_pr;
    lines.close();
    lines.setSql(QStringLiteral("select * from tb_pr "));
    lines.open();
}

ReportBindings bindings(const ReportTemplate &tpl, TForm2 &data, std::function<QString(const QString &)> userValue)
{
    const QList<std::pair<QString, DataSet *>> names{{QStringLiteral("frxDBDataset1"), data.qry_rep},
                                                     {QStringLiteral("frxDBDataset2"), data.qry_pz},
                                                     {QStringLiteral("frxDBDataset3"), data.qry_ch},
                                                     {QStringLiteral("frxDBDataset4"), data.qry_z}};
    QStringList known;
    for (const auto &n : names)
        known << n.first;
    const QStringList used = tpl.usedDataSets(known);
    ReportBindings b;
    // Only what the template reads is copied: the sales lines may be a million rows.
    for (const auto &[name, dataSet] : names)
        if (used.contains(name))
            b.dataSets.insert(name, DataSetSnapshot::take(*dataSet));
    b.userValue = std::move(userValue);
    return b;
}

QString UserDates::value(const QString &field) const
{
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

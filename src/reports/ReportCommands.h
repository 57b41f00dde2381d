#pragma once

#include "reports/ReportBindings.h"
#include "reports/ReportTemplate.h"

#include <QDateTime>
#include <QString>
#include <functional>

class DataSet;

// The report commands of the "Отчёт" menu: their templates and what each
// readies in the data sets before its template reads them.
namespace ReportCommands {

enum class Command {
    SalesFull,           // по фильтру полный
    SalesByGoods,        // по товарам полный
    SalesByGoodsShort,   // по товарам короткий
    SalesByGoodsForDate, // по товарам за дату
    Receipts,            // по чекам
    UserTemplate,        // пользовательский
    Order49,             // Приказ 49
};

// "<working directory>/Report/RepFull.fr3" and so on.
QString templatePath(Command command, const QString &workingDirectory);
// The command a template file belongs to; "пользовательский" for any other file.
Command commandOfTemplate(const QString &templateName);

struct Inputs {
    bool autoSort = true;                           // CheckBox1
    QString firstColumnField = QStringLiteral("data_pr");  // dbgrd3's first column
    QString secondColumnField = QStringLiteral("di_pr");   // and second
    QDateTime from, to;                             // dtp1, dtp2
};

// The data sets a report command readies and its template reads, under the
// names "frxDBDataset1" to "frxDBDataset4".
struct ReportData {
    DataSet &salesLines; // the sales lines of the sales tab's filter
    DataSet &typeTotals; // quantities by goods type
    DataSet &receipts;   // the documents of the current Z report, or of the period
    DataSet &zReports;
};

// The four sales reports (by filter, by goods, short, for a date).
bool isSalesReport(Command command);

// Readies the data sets on the UI thread; errors (a closed sales data set, a
// failed re-open) are thrown to the caller.
void prepareData(Command command, const ReportData &data, const Inputs &inputs);

// Snapshots of the data sets the template reads, bound under their template names.
ReportBindings bindings(const ReportTemplate &tpl, const ReportData &data,
                        std::function<QString(const QString &)> userValue);

// The user data set: dates of the pickers as "DD-MM-YY"; other names are empty.
struct UserDates {
    QDate nmyDate1, nmyDate2, zmyDate1, zmyDate2;
    QString value(const QString &field) const;
};

} // namespace ReportCommands

#pragma once

#include "db/RowQuery.h"
#include "reports/ReportBindings.h"
#include "reports/ReportTemplate.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class Database;
class SalesQuery;

// The report commands of the "Отчёт" menu: their templates, what each readies
// before its template reads the data, and the data bound under the template's
// names.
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

// "<templates' folder>/RepFull.fr3" and so on.
QString templatePath(Command command, const QString &templateFolder);
// The command a template file belongs to; "пользовательский" for any other file.
Command commandOfTemplate(const QString &templateName);

struct Inputs {
    bool autoSort = true;                           // CheckBox1
    QString firstColumnField = QStringLiteral("data_pr");  // dbgrd3's first column
    QString secondColumnField = QStringLiteral("di_pr");   // and second
    QDateTime from, to;                             // dtp1, dtp2
};

// What a template can read under the names "frxDBDataset1" to "frxDBDataset4":
// the queries of the rows as the window shows them when the command runs.
struct ReportData {
    RowQuery salesLines; // the sales lines as the sales tab lists them
    RowQuery typeTotals; // quantities by goods type
    RowQuery receipts;   // the documents of the current Z report, or of the period
    RowQuery zReports;
};

// The four sales reports (by filter, by goods, short, for a date).
bool isSalesReport(Command command);

// Sorts the sales list as the command wants it (the sales reports); throws
// AppError when the list is closed.
void prepareSales(Command command, SalesQuery &sales, const Inputs &inputs);
// The receipts the template reads: those of the Z report `z` of register `zn`,
// or for "по чекам" those of the period of `inputs`. A register without a Z
// report (z empty) has none.
RowQuery receipts(Command command, const QString &zn, std::optional<qint64> z, const Inputs &inputs);

// The rows of the queries the template reads, read now through `database` and
// bound under their template names.
ReportBindings bindings(const ReportTemplate &tpl, Database &database, const ReportData &data,
                        std::function<QString(const QString &)> userValue);

// The user data set: dates of the pickers as "DD-MM-YY"; other names are empty.
struct UserDates {
    QDate nmyDate1, nmyDate2, zmyDate1, zmyDate2;
    QString value(const QString &field) const;
};

} // namespace ReportCommands

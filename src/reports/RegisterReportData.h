#pragma once

#include "db/DataSet.h"
#include "reports/ReportCommands.h"

class Database;

// What a report reads of one register when it is made without the window,
// opened as the window opens its grids: the register's sales lines (for a
// filter to narrow), its goods-type totals, its Z reports and the receipts of
// the first of them.
class RegisterReportData {
public:
    // An empty serial number gives empty data.
    RegisterReportData(Database &database, const QString &zn);

    DataSet &salesLines() { return m_salesLines; }
    ReportCommands::ReportData data() { return {m_salesLines, m_typeTotals, m_receipts, m_zReports}; }

private:
    DataSet m_salesLines, m_typeTotals, m_zReports, m_receipts;
};

/*
 * Sets up the four data sets a register's report reads without the window. Each gets its journal
 * query, the sales lines, type totals and Z reports take the serial number as their "zn"
 * parameter, and the receipts follow the Z reports as their master. All four are opened before the
 * receipts are sorted.
 */
#include "reports/RegisterReportData.h"

#include "db/repositories/JournalViews.h"

RegisterReportData::RegisterReportData(Database &database, const QString &zn)
    : m_salesLines(QStringLiteral("qry_rep"), database),
      m_typeTotals(QStringLiteral("qry_pz"), database),
      m_zReports(QStringLiteral("qry_z"), database),
      m_receipts(QStringLiteral("qry_ch"), database)
{
    JournalViews::salesLines(m_salesLines);
    JournalViews::typeTotals(m_typeTotals);
    JournalViews::zReports(m_zReports);
    JournalViews::documents(m_receipts);
    m_receipts.setMaster(&m_zReports); // z and zn of the current (first) Z report
    for (DataSet *dataSet : {&m_salesLines, &m_typeTotals, &m_zReports})
        dataSet->setParam(QStringLiteral("zn"), zn);
    for (DataSet *dataSet : {&m_salesLines, &m_typeTotals, &m_zReports, &m_receipts})
        dataSet->open();
    m_receipts.sortBy(QStringLiteral("di_chek ASC"));
}

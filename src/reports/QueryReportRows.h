#pragma once

#include "db/QueryRows.h"
#include "reports/ReportRows.h"

// The rows a query returned, as a template reads them. They are read before
// the preparation starts, so nothing can change under it.
class QueryReportRows : public ReportRows
{
public:
    explicit QueryReportRows(QueryRows rows) : m_rows(std::move(rows))
    {
        for (const QueryRows::Field &f : m_rows.fields())
            m_names << f.name;
    }

    QStringList fieldNames() const override { return m_names; }
    int rowCount() const override { return int(m_rows.rowCount()); }
    QVariant value(int row, int field) const override { return m_rows.value(row, field); }

private:
    QueryRows m_rows;
    QStringList m_names;
};

#pragma once

#include "reports/ReportRows.h"

#include <QList>
#include <vector>

// Rows held in memory: a snapshot of a data set, or rows made by hand.
class ReportTable : public ReportRows {
public:
    explicit ReportTable(const QStringList &fieldNames = {});

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;

    void reserve(int rows) { m_rows.reserve(rows); }
    // A row with one value per field, in field order; missing values are null.
    void appendRow(QVariantList values);

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

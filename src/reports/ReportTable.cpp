/*
 * Holds rows in memory as value lists. A row or field out of range, or a row left short, reads as
 * a null QVariant.
 */
#include "reports/ReportTable.h"

ReportTable::ReportTable(const QStringList &fieldNames) : m_fields(fieldNames) {}

QVariant ReportTable::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0)
        return {};
    const QVariantList &values = m_rows[size_t(row)];
    return field < values.size() ? values.at(field) : QVariant();
}

void ReportTable::appendRow(QVariantList values)
{
    m_rows.push_back(std::move(values));
}

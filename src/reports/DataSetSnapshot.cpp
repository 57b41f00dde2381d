/*
 * Copies the field names and every cell of an open data set into a new shared table, row by row. A
 * closed data set yields a table with no columns and no rows, not a null pointer.
 */
#include "reports/DataSetSnapshot.h"

#include "db/DataSet.h"

namespace DataSetSnapshot {

std::shared_ptr<ReportTable> take(const DataSet &dataSet)
{
    QStringList names;
    const int fields = dataSet.isOpen() ? dataSet.fieldCount() : 0;
    for (int f = 0; f < fields; ++f)
        names << dataSet.field(f).name;
    auto table = std::make_shared<ReportTable>(names);
    const int rows = dataSet.isOpen() ? dataSet.rowCount() : 0;
    table->reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        values.reserve(fields);
        for (int f = 0; f < fields; ++f)
            values.append(dataSet.valueAt(row, f));
        table->appendRow(std::move(values));
    }
    return table;
}

} // namespace DataSetSnapshot

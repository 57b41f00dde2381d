#pragma once

#include "goods/GridLimits.h"

#include <QList>
#include <QString>
#include <QStringList>

// The used area of one worksheet as texts, from A1 to the last used cell: every
// row holds columnCount() cells, empty cells as empty texts.
struct WorkbookSheet {
    // The largest sheet the goods grid takes: two empty rows follow the sheet's
    // rows, and the name-prefix layout adds a column. Readers refuse a sheet
    // with a value beyond it, so a crafted file that names a far cell cannot
    // make them hold its whole declared area.
    static constexpr int MaxRows = GridLimits::MaxRows - 2;
    static constexpr int MaxColumns = GridLimits::MaxColumns - 1;
    // The refusal text for a value at (row, column), counted from 0.
    static QString tooLarge(int row, int column);

    QString name;
    QList<QStringList> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
    QString cell(int row, int column) const
    {
        return row < rows.size() && column < rows.at(row).size() ? rows.at(row).at(column) : QString();
    }

    // A number cell as the program shows it: "." as decimal mark and no needless
    // decimals (12.5, 3, 4820000000000).
    static QString numberText(double value);
};

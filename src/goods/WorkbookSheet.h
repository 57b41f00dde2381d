#pragma once

#include "goods/GridLimits.h"
#include "goods/UsedColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

// The used area of one worksheet as texts, from A1 to the last cell that holds
// a value, in the columns of UsedColumns (the goods columns in place, then the
// other columns that hold a value): every row holds columnCount() cells, empty
// cells as empty texts.
struct WorkbookSheet {
    // The most rows the goods grid takes from a sheet: two empty rows follow
    // them. Readers refuse a value beyond, and note every column with a value
    // in UsedColumns, so a crafted file that names a far cell cannot make them
    // hold its whole declared area.
    static constexpr int MaxRows = GridLimits::MaxRows - 2;
    // The refusal text for a value in `row` (counted from 0).
    static QString tooManyRows(int row);

    // A cell that holds a value, by its place in the file (from 0).
    struct Cell {
        int row, column;
        QString text;
    };
    // The rows of `cells`, each column where `columns` places it.
    void fill(const QList<Cell> &cells, const UsedColumns &columns);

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

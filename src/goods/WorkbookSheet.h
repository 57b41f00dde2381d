#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The used area of one worksheet as texts, from A1 to the last used cell: every
// row holds columnCount() cells, empty cells as empty texts.
struct WorkbookSheet {
    // A damaged or hostile file may name a far cell; readers refuse areas larger than this.
    static constexpr qint64 MaxCells = 20'000'000;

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

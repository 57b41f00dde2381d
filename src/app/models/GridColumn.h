#pragma once

#include <QString>
#include <QVariant>

// The alignments of the grids' cells.
namespace CellAlignment
{
inline constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment Centre = Qt::AlignCenter;
inline constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
} // namespace CellAlignment

// One column of a grid's model: the field it shows, its title (the field name
// when empty), width in pixels and alignment. Titles are centred.
struct GridColumn {
    QString field;
    QString title;
    int width = 64;
    Qt::Alignment alignment = CellAlignment::Left;

    QVariant headerData(int role) const
    {
        if (role == Qt::DisplayRole)
            return title.isEmpty() ? field : title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
};

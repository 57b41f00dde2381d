#pragma once

#include <QString>
#include <QVariant>

// One column of a grid's model: the field it shows, its title (the field name
// when empty), width in pixels and alignment. Titles are centred.
struct GridColumn {
    QString field;
    QString title;
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;

    QVariant headerData(int role) const
    {
        if (role == Qt::DisplayRole)
            return title.isEmpty() ? field : title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
};

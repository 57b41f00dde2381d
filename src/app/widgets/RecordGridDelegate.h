#pragma once

#include <QStyledItemDelegate>

// In-cell editors of a record grid: a drop-down for columns with a pick list, a
// masked line for masked columns, the usual editor otherwise.
class RecordGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

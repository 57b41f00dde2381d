#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QValidator>

// In-cell editors of a record grid: a drop-down for columns with a pick list, a
// masked line for masked columns, the usual editor otherwise. A column with a
// validator takes only what it accepts: a text that it does not accept in full
// is not handed to the model.
class RecordGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setValidator(int column, QValidator *validator) { m_validators.insert(column, validator); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QHash<int, QPointer<QValidator>> m_validators;
};

/*
 * Builds cell editors from the RecordTableModel column: an editable combo box for a pick list, a
 * password-echo line edit for a masked column, the default editor otherwise. The column's
 * validator applies to each of them. setModelData hands nothing to the model unless the text is
 * acceptable.
 */
#include "app/widgets/RecordGridDelegate.h"

#include "app/models/RecordTableModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace
{
const RecordTableModel::Column *columnOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const RecordTableModel *>(index.model());
    // Null for any other model, such as a proxy between the view and the record model.
    return model ? &model->column(index.column()) : nullptr;
}
} // namespace

QWidget *RecordGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const RecordTableModel::Column *column = columnOf(index);
    if (column && !column->pickList.isEmpty()) {
        // The pick list offers values; any other text may still be typed.
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(column->pickList);
        // value() gives a null QPointer when the column has no validator or it was deleted, so the
        // editor then has none.
        box->setValidator(m_validators.value(index.column()));
        return box;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (column && column->masked)
            line->setEchoMode(QLineEdit::Password);
        line->setValidator(m_validators.value(index.column()));
    }
    return editor;
}

void RecordGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // setEditText shows the value even when it is not in the pick list.
        box->setEditText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RecordGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A combo box's text is checked through its line edit; hasAcceptableInput is true when there
    // is no validator.
    const auto *line = qobject_cast<QComboBox *>(editor) ? qobject_cast<QComboBox *>(editor)->lineEdit()
                                                         : qobject_cast<QLineEdit *>(editor);
    // On rejection the model keeps its old value.
    if (line && !line->hasAcceptableInput())
        return;
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // An editable combo's currentText is the typed text, not only a listed item.
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

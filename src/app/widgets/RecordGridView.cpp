#include "app/widgets/RecordGridView.h"

#include "app/models/RecordTableModel.h"
#include "app/widgets/RecordGridDelegate.h"

#include <QHeaderView>

RecordGridView::RecordGridView(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new RecordGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
}

void RecordGridView::setColumnValidator(int column, QValidator *validator)
{
    static_cast<RecordGridDelegate *>(itemDelegate())->setValidator(column, validator);
}

void RecordGridView::setRecordModel(RecordTableModel *model)
{
    m_model = model;
    setModel(model);
    for (int c = 0; c < model->columnCount(); ++c)
        setColumnWidth(c, model->column(c).width);
    connect(model, &RecordTableModel::currentRowChanged, this, &RecordGridView::showCurrentRow);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordGridView::showCurrentRow);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordGridView::showCurrentRow);
    connect(model, &RecordTableModel::commitRequested, this, &RecordGridView::commitOpenEditor);
    showCurrentRow();
}

// The navigator's post button takes no focus, and the lookup box may move the
// model while a cell is being typed: what the cell holds is part of the row.
void RecordGridView::commitOpenEditor()
{
    if (m_committing || state() != QAbstractItemView::EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    m_committing = true;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_committing = false;
}

// The model moved (navigator, lookup box, a command): the grid follows.
void RecordGridView::showCurrentRow()
{
    const int row = m_model->currentRow();
    if (row < 0 || m_following)
        return;
    m_following = true;
    const int column = std::max(currentIndex().column(), 0);
    if (m_model->columnCount() > 0)
        setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

// The user moved in the grid: the model follows.
void RecordGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid() || current.row() == m_model->currentRow())
        return;
    m_following = true;
    try {
        m_model->setCurrentRow(current.row());
    } catch (...) {
        m_following = false;
        throw;
    }
    m_following = false;
}

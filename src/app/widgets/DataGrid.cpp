#include "app/widgets/DataGrid.h"

#include "app/widgets/DataGridDelegate.h"
#include "db/DataSet.h"

#include <QHeaderView>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new DataGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
}

void DataGrid::setDataSet(DataSet *dataSet, const QList<DataSetModel::Column> &columns)
{
    delete m_model;
    m_model = new DataSetModel(dataSet, columns, this);
    setModel(m_model);
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, m_model->column(c).width);
    connect(dataSet, &DataSet::currentRowChanged, this, &DataGrid::showCurrentRow);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::showCurrentRow);
    connect(dataSet, &DataSet::commitRequested, this, &DataGrid::commitOpenEditor);
    showCurrentRow();
}

// The navigator's post button takes no focus, and the lookup box may move the
// data set while a cell is being typed: what the cell holds is part of the row.
void DataGrid::commitOpenEditor()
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

// The data set moved (navigator, lookup box, a command): the grid follows.
void DataGrid::showCurrentRow()
{
    const int row = m_model->dataSet()->currentRow();
    if (row < 0 || m_following)
        return;
    m_following = true;
    const int column = std::max(currentIndex().column(), 0);
    if (m_model->columnCount() > 0)
        setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

// The user moved in the grid: the data set follows.
void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid() || current.row() == m_model->dataSet()->currentRow())
        return;
    m_following = true;
    try {
        m_model->dataSet()->setCurrentRow(current.row());
    } catch (...) {
        m_following = false;
        throw;
    }
    m_following = false;
}

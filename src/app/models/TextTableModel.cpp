/*
 * A read-only table model whose rows are replaced all at once by setRows. Each cell is a string
 * from its row's texts. The column count follows the titles, not the row lengths.
 */
#include "app/models/TextTableModel.h"

TextTableModel::TextTableModel(QStringList titles, QObject *parent)
    : QAbstractTableModel(parent), m_titles(std::move(titles))
{
}

void TextTableModel::setRows(QList<Row> rows)
{
    // A full model reset is used because the whole list changes at once; attached views re-read
    // every row and column.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invalid root index has rows or columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return row.texts.value(index.column());
    if (role == Qt::BackgroundRole && row.background.isValid())
        return row.background;
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

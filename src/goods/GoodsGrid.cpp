/*
 * Stores the goods grid as a vector of rows of cells and shows it to Qt views with row 0 lifted
 * into the horizontal header, so each model row index is one less than its grid row. Each change
 * goes through changed or rowsChanged, which set the modified mark and emit header or data notices
 * translated to model rows. Bulk operations notify once for a range. follow notifies per differing
 * cell, so views keep their place.
 */
#include "goods/GoodsGrid.h"

#include <algorithm>

const QStringList &GoodsGrid::titles()
{
    static const QStringList list = {
        QStringLiteral("код"),   QStringLiteral("УкТ ЗеТ"), QStringLiteral("название"), QStringLiteral("цена"),
        QStringLiteral("отдел"), QStringLiteral("группа"),  QStringLiteral("налог"),    QStringLiteral("кол-во"),
        QStringLiteral("признак"), QStringLiteral("штрих код")};
    return list;
}

GoodsGrid::GoodsGrid(QObject *parent) : QAbstractTableModel(parent)
{
    // StartRows includes the title row, so a new grid has StartRows - 1 model rows.
    m_rows.assign(StartRows, Row(m_columns));
    setRowTexts(0, titles());
    // setRowTexts set the mark while writing the titles, and a new grid must start unmodified.
    m_modified = false;
}

void GoodsGrid::setRows(int count)
{
    // The title row always stays, so rowCount never goes negative.
    count = std::max(count, 1);
    const int old = rows();
    if (count == old)
        return;
    if (count > old) {
        // Model rows are grid rows minus one. Growing from 10 to 12 grid rows inserts model rows 9
        // to 10.
        beginInsertRows({}, old - 1, count - 2);
        m_rows.resize(count, Row(m_columns));
        endInsertRows();
    } else {
        // Shrinking from 12 to 10 grid rows removes model rows 9 to 10, which are grid rows 10 and
        // 11 dropped by resize.
        beginRemoveRows({}, count - 1, old - 2);
        m_rows.resize(count);
        endRemoveRows();
    }
}

void GoodsGrid::setColumns(int count)
{
    count = std::max(count, 1);
    const int old = m_columns;
    if (count == old)
        return;
    if (count > old)
        beginInsertColumns({}, old, count - 1);
    else
        beginRemoveColumns({}, count, old - 1);
    m_columns = count;
    // Every row is resized between the begin and end calls, so views never see rows of mixed
    // width.
    for (Row &row : m_rows)
        row.resize(count);
    if (count > old)
        endInsertColumns();
    else
        endRemoveColumns();
}

QString GoodsGrid::cell(int column, int row) const
{
    return inside(column, row) ? m_rows[row][column].text : QString();
}

void GoodsGrid::setCell(int column, int row, const QString &text)
{
    if (!inside(column, row))
        return;
    m_rows[row][column].text = text;
    changed(column, row);
}

bool GoodsGrid::isEdited(int column, int row) const
{
    return inside(column, row) && m_rows[row][column].edited;
}

void GoodsGrid::setEdited(int column, int row, bool edited)
{
    if (!inside(column, row))
        return;
    m_rows[row][column].edited = edited;
    changed(column, row);
}

void GoodsGrid::setRowTexts(int row, const QStringList &texts)
{
    if (row < 0 || row >= rows())
        return;
    // Cells past the end of `texts` keep their old text and mark.
    const int n = std::min<int>(texts.size(), m_columns);
    for (int c = 0; c < n; ++c)
        m_rows[row][c] = {texts[c], false};
    m_modified = true;
    // Row 0 is the header, so it is announced as a header change over all columns rather than as
    // data.
    if (row == 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    else if (n > 0)
        Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, n - 1));
}

void GoodsGrid::setRowBlock(int firstRow, const QList<QStringList> &block)
{
    // Row 0 is refused here; titles go through setRowTexts.
    if (block.isEmpty() || firstRow < 1)
        return;
    // Example: 500 rows written from row 1 end at row 500, so a 10-row grid grows to 501 rows.
    const int last = firstRow + int(block.size()) - 1;
    if (last >= rows())
        setRows(last + 1);
    for (int k = 0; k < block.size(); ++k) {
        Row &row = m_rows[firstRow + k];
        const int n = std::min<int>(block[k].size(), m_columns);
        for (int c = 0; c < n; ++c)
            row[c] = {block[k][c], false};
    }
    rowsChanged(firstRow, last);
}

QStringList GoodsGrid::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= rows())
        return texts;
    texts.reserve(m_columns);
    for (const Cell &c : m_rows[row])
        texts.append(c.text);
    return texts;
}

void GoodsGrid::clearRow(int row)
{
    if (row < 0 || row >= rows())
        return;
    for (Cell &c : m_rows[row])
        c = {};
    rowsChanged(row, row);
}

void GoodsGrid::swapRows(int a, int b)
{
    if (a < 0 || b < 0 || a >= rows() || b >= rows() || a == b)
        return;
    std::swap(m_rows[a], m_rows[b]);
    rowsChanged(a, a);
    rowsChanged(b, b);
}

void GoodsGrid::copyRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= rows() || to >= rows() || from == to)
        return;
    // Copies the edited marks along with the texts.
    m_rows[to] = m_rows[from];
    rowsChanged(to, to);
}

void GoodsGrid::clearGoods()
{
    for (int r = 1; r < rows(); ++r)
        for (Cell &c : m_rows[r])
            c = {};
    // With a one-row grid this calls rowsChanged(1, 0), which sets the mark but emits nothing.
    rowsChanged(1, rows() - 1);
}

void GoodsGrid::reorderRows(int first, const std::vector<int> &order)
{
    // Each k is moved out once, so `order` is expected to list every index from 0 to size - 1
    // exactly once.
    if (order.empty() || first < 0 || first + int(order.size()) > rows())
        return;
    std::vector<Row> moved;
    moved.reserve(order.size());
    // Collecting into a side vector first means no source row is overwritten before it is read.
    // Order {2, 0, 1} with first 5 takes rows 7, 5 and 6 and writes them back to 5, 6 and 7.
    for (int k : order)
        moved.push_back(std::move(m_rows[first + k]));
    std::move(moved.begin(), moved.end(), m_rows.begin() + first);
    rowsChanged(first, first + int(order.size()) - 1);
}

void GoodsGrid::assign(const GoodsGrid &other)
{
    // A full reset is used because the counts and every cell may change at once.
    beginResetModel();
    m_columns = other.m_columns;
    m_rows = other.m_rows;
    m_modified = other.m_modified;
    endResetModel();
}

void GoodsGrid::follow(const GoodsGrid &other)
{
    // The counts come first, so the cell loop below can index `other`'s rows using this grid's
    // counts.
    setColumns(other.m_columns);
    setRows(other.rows());
    // The mark is computed before the loop because changed() sets it for each differing cell.
    // Afterwards it ends up true only if either grid was already modified.
    const bool modified = m_modified || other.m_modified;
    for (int r = 0; r < rows(); ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const Cell &theirs = other.m_rows[r][c];
            Cell &mine = m_rows[r][c];
            if (mine.text != theirs.text || mine.edited != theirs.edited) {
                mine = theirs;
                changed(c, r);
            }
        }
    }
    m_modified = modified;
}

int GoodsGrid::goodsEnd() const
{
    int r = 1;
    // Stops at the first empty code even if goods follow it. When row 1 is empty the result is 1.
    while (r < rows() && !m_rows[r][Code].text.isEmpty())
        ++r;
    return r;
}

void GoodsGrid::changed(int column, int row)
{
    m_modified = true;
    // Grid row 0 maps to a header section; any other row maps to model row row - 1.
    if (row == 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    else
        Q_EMIT dataChanged(index(row - 1, column), index(row - 1, column));
}

void GoodsGrid::rowsChanged(int first, int last)
{
    m_modified = true;
    if (first == 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
        // The title row is announced as a header, and the remaining range continues from row 1.
        ++first;
    }
    if (first <= last)
        Q_EMIT dataChanged(index(first - 1, 0), index(last - 1, m_columns - 1));
}

int GoodsGrid::rowCount(const QModelIndex &parent) const
{
    // The title row is not a model row, hence rows() - 1. Child indexes have no rows.
    return parent.isValid() ? 0 : rows() - 1;
}

int GoodsGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant GoodsGrid::data(const QModelIndex &index, int role) const
{
    // Model row r reads grid row r + 1.
    if (!index.isValid() || !inside(index.column(), index.row() + 1))
        return {};
    const Cell &c = m_rows[index.row() + 1][index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c.text;
    case EditedRole:
        return c.edited;
    default:
        return {};
    }
}

bool GoodsGrid::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const int row = index.row() + 1;
    if (!inside(index.column(), row))
        return false;
    const QString text = value.toString();
    // Writing the same text again reports success without setting the mark or emitting cellEdited.
    if (m_rows[row][index.column()].text == text)
        return true;
    // setCell sets the mark and emits dataChanged before cellEdited is emitted with the grid row
    // number.
    setCell(index.column(), row, text);
    Q_EMIT cellEdited(index.column(), row);
    return true;
}

QVariant GoodsGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return cell(section, 0);
    // Vertical headers number model rows from 1, which equals the grid row number.
    return section + 1;
}

Qt::ItemFlags GoodsGrid::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

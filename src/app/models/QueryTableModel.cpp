/*
 * Implements the paged read-only grid model. load resets the model and reads either every key of a
 * keyed query or every row of a plain one. pageOf reads a keyed query's pages on demand for value
 * and data. rowCount reports only m_shown rows, which fetchMore and fetchUpTo grow. m_changing is
 * held during each reset or insertion, so canFetchMore answers false to views reacting mid-change.
 */
#include "app/models/QueryTableModel.h"

#include "db/Database.h"

#include <algorithm>

QueryTableModel::QueryTableModel(Database &database, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_database(database), m_columns(std::move(columns))
{
}

QueryTableModel::~QueryTableModel() = default;

void QueryTableModel::setQuery(const RowQuery &query)
{
    m_query = query;
    // load reads nothing while the model is not open; clear closes it again.
    m_open = true;
    load();
}

void QueryTableModel::refresh()
{
    load();
}

void QueryTableModel::clear()
{
    m_changing = true;
    beginResetModel();
    m_open = false;
    // Unlike load, clear also forgets the cached key lists.
    m_keyLists.forget();
    m_keys.clear();
    m_pages.clear();
    m_pageRead.clear();
    m_shown = 0;
    endResetModel();
    m_changing = false;
}

void QueryTableModel::load()
{
    m_changing = true;
    beginResetModel();
    m_keys.clear();
    m_pages.clear();
    m_pageRead.clear();
    m_shown = 0;
    try {
        if (m_open && m_query.isKeyed()) {
            m_keys = m_keyLists.keys(m_database, m_query);
            // Rounds up: 600 keys give (600 + 255) / 256 = 3 pages, the last holding 88 rows, and
            // views first see 256.
            const qsizetype pages = (qsizetype(m_keys.size()) + PageSize - 1) / PageSize;
            m_pages.resize(pages);
            m_pageRead.assign(pages, false);
            m_shown = std::min<qsizetype>(qsizetype(m_keys.size()), PageSize);
        } else if (m_open && !m_query.statement().isEmpty()) {
            m_pages.push_back(QueryRows::read(m_database, m_query));
            m_pageRead.push_back(true);
            m_shown = m_pages.front().rowCount();
        }
    } catch (...) {
        m_keys.clear();
        m_pages.clear();
        m_pageRead.clear();
        m_shown = 0;
        endResetModel();
        m_changing = false;
        throw;
    }
    endResetModel();
    m_changing = false;
}

qsizetype QueryTableModel::totalRows() const
{
    if (m_query.isKeyed())
        return qsizetype(m_keys.size());
    return m_pages.empty() ? 0 : m_pages.front().rowCount();
}

// Needs a row below totalRows. Though const, it fills the mutable page caches. Row 300 of 600 lies
// in page 1, read as keys 256 to 511, at place 44. Row 599 lies in page 2, whose read count is
// min(256, 600 - 512) = 88.
const QueryRows &QueryTableModel::pageOf(qsizetype row, qsizetype *inPage) const
{
    if (!m_query.isKeyed()) {
        *inPage = row;
        return m_pages.front();
    }
    const qsizetype page = row / PageSize;
    if (!m_pageRead[page]) {
        const qsizetype first = page * PageSize;
        const qsizetype count = std::min<qsizetype>(PageSize, qsizetype(m_keys.size()) - first);
        m_pages[page] = QueryRows::readPage(m_database, m_query, m_keys.data() + first, count);
        m_pageRead[page] = true;
    }
    *inPage = row % PageSize;
    return m_pages[page];
}

QVariant QueryTableModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= totalRows())
        return {};
    qsizetype inPage = 0;
    const QueryRows &rows = pageOf(row, &inPage);
    return rows.value(inPage, field);
}

// Also 0 for any row outside the keys.
qint64 QueryTableModel::keyAt(int row) const
{
    return row >= 0 && row < qsizetype(m_keys.size()) ? m_keys[row] : 0;
}

int QueryTableModel::rowOfKey(qint64 key) const
{
    // A linear search over every key.
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

void QueryTableModel::fetchUpTo(int row)
{
    // Example: with 256 shown of 600, row 400 inserts rows 256 to 400 and leaves 401 shown; row
    // 700 does nothing.
    if (row < m_shown || row >= totalRows())
        return;
    m_changing = true;
    beginInsertRows({}, int(m_shown), row);
    m_shown = row + 1;
    endInsertRows();
    m_changing = false;
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    // Rows not yet handed to views get no data, even when their page is read.
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const Column &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case RawValueRole: {
        qsizetype inPage = 0;
        const QueryRows &rows = pageOf(index.row(), &inPage);
        const int field = rows.fieldIndex(c.field);
        return role == RawValueRole ? rows.value(inPage, field) : QVariant(rows.displayText(inPage, field));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    default:
        return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).headerData(role);
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

bool QueryTableModel::canFetchMore(const QModelIndex &parent) const
{
    // Not from a slot of the reset or insertion under way.
    return !parent.isValid() && !m_changing && m_shown < totalRows();
}

void QueryTableModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // At most one page per call: 401 shown of 600 adds 199.
    const qsizetype more = std::min<qsizetype>(PageSize, totalRows() - m_shown);
    m_changing = true;
    beginInsertRows({}, int(m_shown), int(m_shown + more - 1));
    m_shown += more;
    endInsertRows();
    m_changing = false;
}

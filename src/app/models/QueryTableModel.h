#pragma once

#include "app/models/GridColumn.h"
#include "db/KeyLists.h"
#include "db/QueryRows.h"
#include "db/RowQuery.h"

#include <QAbstractTableModel>
#include <QList>
#include <vector>

class Database;

// A read-only table model over the rows of a query, one model column per
// column description. A keyed query is read lazily: its keys in order at once
// (so the count is known), its rows page by page as a view asks for more
// (canFetchMore/fetchMore), so a million sales lines cost little until
// scrolled. Display text carries the fields' display formats; RawValueRole
// gives the value as stored, for sorting and tests. Failures of the database
// throw DbError from setQuery and refresh.
class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Column = GridColumn;
    static constexpr int RawValueRole = Qt::UserRole + 1;
    static constexpr int PageSize = 256;

    QueryTableModel(Database &database, QList<Column> columns, QObject *parent = nullptr);
    ~QueryTableModel() override;

    // Shows the rows of `query` from the first on.
    void setQuery(const RowQuery &query);
    const RowQuery &query() const { return m_query; }
    // Reads the same query again.
    void refresh();
    // Shows no rows (a closed list), and forgets the lists read so far (the
    // database may be closed next).
    void clear();

    const Column &column(int index) const { return m_columns.at(index); }
    // Every row of the query, fetched or not.
    qsizetype totalRows() const;
    // A value of a row by field name, reading its page when needed; null
    // past the end.
    QVariant value(int row, const QString &field) const;
    // The key of a row of a keyed query (0 for others), and the row of a key (-1 when absent).
    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const;
    // Hands the views the rows up to `row`, so that it can be made current.
    void fetchUpTo(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void load();
    // The page holding `row` (read on first use) and the row's place in it.
    const QueryRows &pageOf(qsizetype row, qsizetype *inPage) const;

    Database &m_database;
    QList<Column> m_columns;
    RowQuery m_query;
    bool m_open = false;
    KeyLists m_keyLists;                    // the key lists read last, kept while they hold
    std::vector<qint64> m_keys;             // keyed queries
    mutable std::vector<QueryRows> m_pages; // page i holds rows from i * PageSize on
    mutable std::vector<bool> m_pageRead;
    qsizetype m_shown = 0; // rows handed to the views so far
    bool m_changing = false;
};

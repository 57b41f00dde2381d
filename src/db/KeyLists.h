#pragma once

#include "db/RowQuery.h"

#include <QString>
#include <QVariantMap>
#include <deque>
#include <memory>
#include <vector>

class Database;

// The keys of a keyed query in its order (what a lazy grid reads first, see
// QueryRows::readPage), and the key lists that one model read last, given again while the database has not changed
// since: going back to a list (a name filter cleared) costs no reading, and the values of a sort column stay, so that
// turning a sort round or clicking its title again only sorts in memory. Whether the database changed is asked of
// SQLite at each call (a write through this connection, a commit of any other), and the lists are dropped with the
// connection they were read on (forget() after a reopened database): a list given is the one the database would give.
// On a database server, which other workstations write to unheard, nothing is kept: every call reads.
class KeyLists
{
public:
    KeyLists();
    ~KeyLists();

    // The keys of `query`, read from the database. A sort field is sorted here
    // as the database file sorts (NULL, then numbers by value, then texts by
    // their bytes; ties keep the query's order), on a server too, which is
    // quicker than the database's sort of a large result.
    static std::vector<qint64> read(Database &database, const RowQuery &query);
    // The same, kept: from the lists of earlier calls while they still hold.
    std::vector<qint64> keys(Database &database, const RowQuery &query);
    void forget();

    // The keys in the query's order without its sort, and the sort field's values.
    struct SortColumn;

private:
    struct List {
        QString statement;
        QVariantMap values;
        std::vector<qint64> keys;
    };
    struct Sorted {
        QString statement;
        QVariantMap values;
        std::shared_ptr<const SortColumn> column;
    };
    // Empties the lists when the database changed since they were read.
    void forgetIfChanged(Database &database);

    const void *m_connection = nullptr; // the lists were read on it
    qint64 m_others = -1;               // PRAGMA data_version then
    qint64 m_own = -1;                  // the connection's own changes by then
    std::deque<List> m_lists;           // newest first
    std::deque<Sorted> m_columns;       // newest first
};

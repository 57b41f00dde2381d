#include "db/KeyLists.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <algorithm>
#include <numeric>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace
{
// Lists kept: a few plain ones (the list before a name filter, the filtered
// one) and the sort columns of the last two titles clicked.
constexpr size_t KeptLists = 3;
constexpr size_t KeptColumns = 2;

std::vector<qint64> readPlain(Database &database, const RowQuery &query)
{
    Statement statement(database.handle(), query.keyStatement());
    statement.bind(query.values);
    std::vector<qint64> keys;
    while (statement.step())
        keys.push_back(sqlite3_column_int64(statement.handle(), 0));
    return keys;
}

qint64 dataVersion(Database &database)
{
    Statement statement(database.handle(), QStringLiteral("PRAGMA data_version"));
    return statement.step() ? sqlite3_column_int64(statement.handle(), 0) : -1;
}
} // namespace

struct KeyLists::SortColumn {
    // A value as the database orders it: NULL, then numbers, then texts.
    struct Value {
        int kind; // 0 NULL, 1 number, 2 text
        double number;
        qsizetype textRank; // the text's place among the column's distinct texts
    };
    std::vector<qint64> keys;
    std::vector<Value> values;

    // Texts repeat (goods names): each distinct one is ranked once and the rows
    // compared by rank.
    static SortColumn read(Database &database, const RowQuery &query)
    {
        Statement statement(database.handle(), query.keyStatement());
        statement.bind(query.values);
        sqlite3_stmt *stmt = statement.handle();
        SortColumn column;
        std::unordered_map<std::string, qsizetype> idOfText;
        std::vector<const std::string *> distinct;
        while (statement.step()) {
            column.keys.push_back(sqlite3_column_int64(stmt, 0));
            switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_NULL:
                column.values.push_back({0, 0, 0});
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                column.values.push_back({1, sqlite3_column_double(stmt, 1), 0});
                break;
            default: {
                std::string text(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
                                 sqlite3_column_bytes(stmt, 1));
                const auto [it, added] = idOfText.try_emplace(std::move(text), qsizetype(distinct.size()));
                if (added)
                    distinct.push_back(&it->first);
                column.values.push_back({2, 0, it->second});
            }
            }
        }
        std::vector<qsizetype> byText(distinct.size());
        std::iota(byText.begin(), byText.end(), 0);
        std::sort(byText.begin(), byText.end(), [&](qsizetype a, qsizetype b) { return *distinct[a] < *distinct[b]; });
        std::vector<qsizetype> rankOfId(distinct.size());
        for (qsizetype i = 0; i < qsizetype(byText.size()); ++i)
            rankOfId[byText[i]] = i;
        for (Value &value : column.values)
            if (value.kind == 2)
                value.textRank = rankOfId[value.textRank];
        return column;
    }

    std::vector<qint64> sorted(bool descending) const
    {
        std::vector<qsizetype> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const Value &x = values[a], &y = values[b];
            int c = x.kind < y.kind ? -1 : (x.kind > y.kind ? 1 : 0);
            if (c == 0 && x.kind == 1)
                c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
            else if (c == 0 && x.kind == 2)
                c = x.textRank < y.textRank ? -1 : (x.textRank > y.textRank ? 1 : 0);
            return descending ? c > 0 : c < 0;
        });
        std::vector<qint64> out(keys.size());
        for (qsizetype i = 0; i < qsizetype(order.size()); ++i)
            out[i] = keys[order[i]];
        return out;
    }
};

KeyLists::KeyLists() = default;
KeyLists::~KeyLists() = default;

std::vector<qint64> KeyLists::read(Database &database, const RowQuery &query)
{
    if (query.sortField.isEmpty())
        return readPlain(database, query);
    return SortColumn::read(database, query).sorted(query.sortDescending);
}

void KeyLists::forget()
{
    m_lists.clear();
    m_columns.clear();
    m_connection = nullptr;
}

void KeyLists::forgetIfChanged(Database &database)
{
    const qint64 others = dataVersion(database);
    const qint64 own = sqlite3_total_changes64(database.handle());
    if (database.handle() == m_connection && others == m_others && own == m_own)
        return;
    forget();
    m_connection = database.handle();
    m_others = others;
    m_own = own;
}

std::vector<qint64> KeyLists::keys(Database &database, const RowQuery &query)
{
    forgetIfChanged(database);
    // The sort's direction is no part of what is read.
    const QString statement = query.keyStatement();
    if (query.sortField.isEmpty()) {
        for (const List &list : m_lists)
            if (list.statement == statement && list.values == query.values)
                return list.keys;
        m_lists.push_front({statement, query.values, readPlain(database, query)});
        if (m_lists.size() > KeptLists)
            m_lists.pop_back();
        return m_lists.front().keys;
    }
    for (const Sorted &sorted : m_columns)
        if (sorted.statement == statement && sorted.values == query.values)
            return sorted.column->sorted(query.sortDescending);
    m_columns.push_front({statement, query.values, std::make_shared<SortColumn>(SortColumn::read(database, query))});
    if (m_columns.size() > KeptColumns)
        m_columns.pop_back();
    return m_columns.front().column->sorted(query.sortDescending);
}

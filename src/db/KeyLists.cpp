#include "db/KeyLists.h"

#include "db/Database.h"
#include "db/ServerStatement.h"
#include "db/Statement.h"
#include "db/TextKeyedMap.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>

namespace
{
// Lists kept: a few plain ones (the list before a name filter, the filtered
// one) and the sort columns of the last two titles clicked.
constexpr size_t KeptLists = 3;
constexpr size_t KeptColumns = 2;

// A number as the server writes it (C notation).
template <typename Number> Number serverNumber(std::string_view text)
{
    Number value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<qint64> readPlain(Database &database, const RowQuery &query)
{
    Statement statement(database, query.keyStatement());
    statement.bind(query.values);
    std::vector<qint64> keys;
    if (const Statement::Server *server = statement.server()) {
        while (statement.step())
            keys.push_back(serverNumber<qint64>(server->rawText(0)));
        return keys;
    }
    while (statement.step())
        keys.push_back(sqlite3_column_int64(statement.handle(), 0));
    return keys;
}

qint64 dataVersion(Database &database)
{
    Statement statement(database.handle(), QStringLiteral("PRAGMA data_version"));
    return statement.step() ? sqlite3_column_int64(statement.handle(), 0) : -1;
}

// The distinct values of a column, each given an id as it is first met, and
// their places in the order the database sorts them: NULL, then numbers by
// value, then texts by their bytes. Values repeat (goods names, prices), so
// rows are compared by the place of their value.
class DistinctValues
{
public:
    quint32 idOf(sqlite3_stmt *statement, int column)
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return nullId();
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return idOfNumber(sqlite3_column_double(statement, column));
        default: {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            return idOfText(std::string_view(bytes, size_t(sqlite3_column_bytes(statement, column))));
        }
        }
    }

    // A value of the server's answer. Its amounts (numeric) and date-times are
    // texts, as the file keeps them.
    quint32 idOf(const Statement::Server &server, int column)
    {
        if (server.isNull(column))
            return nullId();
        switch (server.columnKind(column)) {
        case ServerConnection::ValueKind::Boolean:
            return idOfNumber(server.rawText(column) == "t" ? 1 : 0);
        case ServerConnection::ValueKind::Integer:
            return idOfNumber(double(serverNumber<qint64>(server.rawText(column))));
        case ServerConnection::ValueKind::Real:
            return idOfNumber(serverNumber<double>(server.rawText(column)));
        default:
            return idOfText(server.rawText(column));
        }
    }

    // The place of each id's value among the distinct values, ascending.
    std::vector<quint32> placesOfIds() const
    {
        std::vector<quint32> ids(m_kinds.size());
        std::iota(ids.begin(), ids.end(), 0u);
        std::sort(ids.begin(), ids.end(), [&](quint32 a, quint32 b) {
            const Entry &x = m_kinds[a], &y = m_kinds[b];
            if (x.kind != y.kind)
                return x.kind < y.kind;
            if (x.kind == Kind::Number)
                return m_numberValues[x.index] < m_numberValues[y.index];
            if (x.kind == Kind::Text)
                return *m_textValues[x.index] < *m_textValues[y.index];
            return false;
        });
        std::vector<quint32> places(ids.size());
        for (quint32 place = 0; place < quint32(ids.size()); ++place)
            places[ids[place]] = place;
        return places;
    }

private:
    quint32 nullId()
    {
        if (m_nullId == NoId)
            m_nullId = nextId(Kind::Null, 0);
        return m_nullId;
    }
    quint32 idOfNumber(double number)
    {
        const auto found = m_numbers.find(number);
        if (found != m_numbers.end())
            return found->second;
        const quint32 id = nextId(Kind::Number, m_numbers.size());
        m_numbers.emplace(number, id);
        m_numberValues.push_back(number);
        return id;
    }
    quint32 idOfText(std::string_view text)
    {
        const auto found = m_texts.find(text);
        if (found != m_texts.end())
            return found->second;
        const quint32 id = nextId(Kind::Text, m_textValues.size());
        m_textValues.push_back(&m_texts.emplace(text, id).first->first); // a map's keys stay in place
        return id;
    }

    enum class Kind : quint8 { Null, Number, Text };
    struct Entry {
        Kind kind;
        size_t index; // into the numbers or the texts
    };
    static constexpr quint32 NoId = ~0u;

    quint32 nextId(Kind kind, size_t index)
    {
        m_kinds.push_back({kind, index});
        return quint32(m_kinds.size() - 1);
    }

    std::vector<Entry> m_kinds; // by id
    quint32 m_nullId = NoId;
    std::unordered_map<double, quint32> m_numbers;
    std::vector<double> m_numberValues;
    TextKeyedMap<quint32> m_texts;
    std::vector<const std::string *> m_textValues;
};
} // namespace

struct KeyLists::SortColumn {
    std::vector<qint64> keys;    // in the query's order without the sort
    std::vector<quint32> places; // each row's value's place among the column's distinct values
    quint32 distinctCount = 0;

    static SortColumn read(Database &database, const RowQuery &query)
    {
        Statement statement(database, query.keyStatement());
        statement.bind(query.values);
        SortColumn column;
        DistinctValues distinct;
        if (const Statement::Server *server = statement.server()) {
            while (statement.step()) {
                column.keys.push_back(serverNumber<qint64>(server->rawText(0)));
                column.places.push_back(distinct.idOf(*server, 1));
            }
        } else {
            sqlite3_stmt *stmt = statement.handle();
            while (statement.step()) {
                column.keys.push_back(sqlite3_column_int64(stmt, 0));
                column.places.push_back(distinct.idOf(stmt, 1));
            }
        }
        const std::vector<quint32> placeOfId = distinct.placesOfIds();
        for (quint32 &place : column.places)
            place = placeOfId[place];
        column.distinctCount = quint32(placeOfId.size());
        return column;
    }

    // A counting sort by place: linear, and ties keep the query's order.
    std::vector<qint64> sorted(bool descending) const
    {
        std::vector<size_t> next(size_t(distinctCount) + 1, 0);
        const auto bucket = [&](quint32 place) { return descending ? distinctCount - 1 - place : place; };
        for (quint32 place : places)
            ++next[bucket(place) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        std::vector<qint64> out(keys.size());
        for (size_t row = 0; row < keys.size(); ++row)
            out[next[bucket(places[row])]++] = keys[row];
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
    // Other workstations write to a server without this connection hearing of
    // it: no list read from one is kept.
    if (database.server())
        return read(database, query);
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

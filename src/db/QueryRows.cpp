/*
 * Reads a query's result into column storage: one Column per field holds typed vectors and a null
 * flag per row, and text bytes go into a shared TextPool. Each column's type comes from its
 * declaration, from the query's declared fields, from the first row, or from the server's value
 * kinds, and every value is converted to that type as it is read. readPage fetches the rows for a
 * list of keys in the keys' order. value(), text() and displayText() turn the stored cells back
 * into QVariants or strings.
 */
#include "db/QueryRows.h"

#include "core/Formats.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/ServerStatement.h"
#include "db/Statement.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <sqlite3.h>

namespace
{
using Type = RowQuery::Type;

// Text values of all rows live in large chunks; a cell holds a 64-bit reference
// (chunk, offset, size). Far smaller than one string object per cell.
class TextPool
{
public:
    static constexpr quint64 ChunkSize = 1 << 20;
    // A reference keeps the size in its low 24 bits, the offset in the next 20 and the chunk index
    // above bit 44, so a text may be at most 16777215 bytes long.
    static constexpr quint64 MaxSize = (1 << 24) - 1;

    quint64 add(const char *bytes, qsizetype size)
    {
        if (quint64(size) > MaxSize)
            throw DbError(QStringLiteral("Слишком длинное текстовое значение"));
        // A new chunk starts when the value would exceed the current chunk's capacity, so
        // appending never reallocates a chunk. Its capacity is at least ChunkSize, and larger when
        // one value needs more.
        if (m_chunks.empty() || m_chunks.back().size() + size > m_chunks.back().capacity()) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(std::max<quint64>(ChunkSize, size));
        }
        std::string &chunk = m_chunks.back();
        // For chunk index 1, offset 100 and size 5 the reference is (1 << 44) | (100 << 24) | 5.
        const quint64 offset = chunk.size();
        chunk.append(bytes, size);
        // A chunk bigger than ChunkSize holds one long value at offset 0.
        return (quint64(m_chunks.size() - 1) << 44) | (offset << 24) | quint64(size);
    }
    std::string_view get(quint64 ref) const
    {
        const std::string &chunk = m_chunks[ref >> 44];
        return std::string_view(chunk.data() + ((ref >> 24) & 0xFFFFF), ref & MaxSize);
    }

private:
    std::vector<std::string> m_chunks;
};

// Date-times are kept as seconds counted from the start of the Julian day count,
// in local time without a zone.
QDateTime unpackDateTime(qint64 packed)
{
    // The quotient is the Julian day and the remainder the seconds into it: a remainder of 52205
    // gives 14:30:05.
    return QDateTime(QDate::fromJulianDay(packed / 86400), QTime(0, 0).addSecs(int(packed % 86400)));
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or with a 'T'; false for anything else.
bool parseIsoDateTime(const char *s, int size, qint64 &packed)
{
    // Returns -1 on any non-digit, which then makes the date invalid or fails the time range
    // checks below.
    auto digits = [s](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            value = value * 10 + (s[i] - '0');
        }
        return value;
    };
    if (size < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    if (!date.isValid())
        return false;
    int seconds = 0;
    // Only the first 19 characters are checked; anything after them is ignored. Lengths from 11 to
    // 18 are refused.
    if (size >= 19) {
        if ((s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':')
            return false;
        const int h = digits(11, 2), m = digits(14, 2), sec = digits(17, 2);
        if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
            return false;
        seconds = h * 3600 + m * 60 + sec;
    } else if (size != 10) {
        return false;
    }
    packed = date.toJulianDay() * 86400 + seconds;
    return true;
}

// A text's leading number, as the database file reads a text where a number
// is wanted: " 12.5 кг" is 12.5, "abc" is 0.
double leadingNumber(std::string_view text)
{
    size_t at = 0;
    // Skips spaces and the control characters tab through carriage return.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    // The sign is taken here because from_chars accepts no leading '+'. When no number follows,
    // value stays 0.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    double value = 0;
    std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    return negative ? -value : value;
}

// What a column of the server's answer holds, as the file's reader would type it:
// amounts (numeric) stay the exact text the file keeps.
Type typeOfServerKind(ServerConnection::ValueKind kind)
{
    switch (kind) {
    case ServerConnection::ValueKind::Boolean:
    case ServerConnection::ValueKind::Integer:
        return RowQuery::Integer;
    case ServerConnection::ValueKind::Real:
        return RowQuery::Double;
    case ServerConnection::ValueKind::DateTime:
        return RowQuery::DateTime;
    // Numeric values are kept as text, so no digits are lost to a double.
    case ServerConnection::ValueKind::Numeric:
    case ServerConnection::ValueKind::Text:
        break;
    }
    return RowQuery::Text;
}

// The checks run in order, so "BIGINT" is Integer, "DATETIME" is DateTime, "NUMERIC" is Double,
// and anything unmatched, such as "VARCHAR", is Text.
Type typeFromDeclaration(const char *declared)
{
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("INT"))
        return RowQuery::Integer;
    if (type.contains("DATE") || type.contains("TIME"))
        return RowQuery::DateTime;
    if (type.contains("REAL") || type.contains("DOUB") || type.contains("FLOA") || type.contains("NUM"))
        return RowQuery::Double;
    return RowQuery::Text;
}

// One column of values, stored by type.
struct Column {
    // Invariant: nulls has one entry per row, and so does the vector that matches type, with
    // placeholders for nulls, so one row index reaches every vector.
    Type type = RowQuery::Text;
    std::vector<qint64> ints; // Integer, DateTime (packed)
    std::vector<double> doubles;
    std::vector<quint64> texts; // TextPool references
    std::vector<bool> nulls;
    ServerConnection::ValueKind serverKind = ServerConnection::ValueKind::Text; // on a server
};

} // namespace

struct QueryRows::Private {
    QList<Field> fields;
    std::vector<Column> columns;
    TextPool pool;

    // A column as a field, with what the query declares of it; true when declared.
    bool addField(const QString &name, Type type, const QList<Field> &declared)
    {
        // A declared field with the same name, ignoring case, replaces the column's type and
        // display format; when several match, the last one wins.
        Field f{name, type, {}};
        bool isDeclared = false;
        for (const Field &d : declared) {
            if (d.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                f.type = d.type;
                f.displayFormat = d.displayFormat;
                isDeclared = true;
            }
        }
        fields.append(f);
        columns.emplace_back();
        columns.back().type = f.type;
        return isDeclared;
    }

    // The statement's columns as fields, with what the query declares; whether
    // each type is known before the first row.
    std::vector<bool> takeFields(sqlite3_stmt *stmt, const QList<Field> &declared)
    {
        const int count = sqlite3_column_count(stmt);
        std::vector<bool> known(count, true);
        for (int i = 0; i < count; ++i) {
            const char *declType = sqlite3_column_decltype(stmt, i);
            const bool isDeclared = addField(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                                             declType ? typeFromDeclaration(declType) : RowQuery::Text, declared);
            // A column with neither a declared type nor a field declared by the query is typed
            // from the first row in readAll.
            known[i] = declType != nullptr || isDeclared;
        }
        return known;
    }

    // Inlined: the file's reader calls it for every text cell.
    Q_ALWAYS_INLINE void appendText(Column &c, const char *bytes, int size)
    {
        // Runs of one value (the register's number, a receipt's time) share their bytes.
        if (!c.texts.empty() && !c.nulls.back()) {
            const std::string_view last = pool.get(c.texts.back());
            // Only the value just before in the same column is compared, so repeats that are not
            // next to each other are stored again.
            if (last.size() == size_t(size) && std::memcmp(last.data(), bytes, size) == 0) {
                c.texts.push_back(c.texts.back());
                c.nulls.push_back(false);
                return;
            }
        }
        c.texts.push_back(pool.add(bytes, size));
        c.nulls.push_back(false);
    }

    void appendValue(sqlite3_stmt *stmt, int i)
    {
        Column &c = columns[i];
        // A NULL appends a placeholder and skips conversion. Integer and Double cells take
        // SQLite's own conversion of whatever the cell holds.
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
            appendNull(c);
            return;
        }
        switch (c.type) {
        case RowQuery::Text: {
            const char *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            appendText(c, bytes, sqlite3_column_bytes(stmt, i));
            return;
        }
        case RowQuery::Integer:
            c.ints.push_back(sqlite3_column_int64(stmt, i));
            break;
        case RowQuery::Double:
            c.doubles.push_back(sqlite3_column_double(stmt, i));
            break;
        case RowQuery::DateTime: {
            qint64 packed = 0;
            const char *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            // A date-time that is not in the accepted ISO form is stored as NULL.
            if (!parseIsoDateTime(bytes, sqlite3_column_bytes(stmt, i), packed)) {
                appendNull(c);
                return;
            }
            c.ints.push_back(packed);
            break;
        }
        }
        // The text branch and the failed date branch return earlier because they push their own
        // null flag.
        c.nulls.push_back(false);
    }

    static void appendNull(Column &c)
    {
        c.nulls.push_back(true);
        // Integer and DateTime columns both use ints, so any type that is not Text or Double
        // pushes there.
        switch (c.type) {
        case RowQuery::Text:
            c.texts.push_back(0);
            break;
        case RowQuery::Double:
            c.doubles.push_back(0);
            break;
        default:
            c.ints.push_back(0);
        }
    }

    // A value of the server's answer, converted as the file's reader converts
    // what a file holds.
    void appendServerValue(const Statement::Server &server, int i)
    {
        Column &c = columns[i];
        if (server.isNull(i)) {
            appendNull(c);
            return;
        }
        const std::string_view raw = server.rawText(i);
        switch (c.type) {
        case RowQuery::Text:
            appendText(c, raw.data(), int(raw.size()));
            return;
        case RowQuery::Integer:
            // A Boolean counts as 1 only for the text "t". An Integer kind is parsed whole, and an
            // unparsable text gives 0. Other kinds in a column the query declares Integer take the
            // leading number, truncated, so "12.9 kg" gives 12.
            if (c.serverKind == ServerConnection::ValueKind::Boolean)
                c.ints.push_back(raw == "t" ? 1 : 0);
            else if (c.serverKind == ServerConnection::ValueKind::Integer)
                c.ints.push_back(QByteArray::fromRawData(raw.data(), qsizetype(raw.size())).toLongLong());
            else
                c.ints.push_back(qint64(leadingNumber(raw)));
            break;
        case RowQuery::Double:
            c.doubles.push_back(leadingNumber(raw));
            break;
        case RowQuery::DateTime: {
            qint64 packed = 0;
            if (!parseIsoDateTime(raw.data(), int(raw.size()), packed)) {
                appendNull(c);
                return;
            }
            c.ints.push_back(packed);
            break;
        }
        }
        c.nulls.push_back(false);
    }

    // The server's answer comes whole with its first step, and its columns'
    // types with it: computed columns are typed too.
    void readAllFromServer(Statement &statement, const QList<Field> &declared)
    {
        // The fields are added after the first step even when it returns no row, so an empty
        // answer still has its columns.
        bool more = statement.step();
        const Statement::Server &server = *statement.server();
        for (int i = 0; i < server.columnCount(); ++i) {
            const ServerConnection::ValueKind kind = server.columnKind(i);
            addField(server.columnName(i), typeOfServerKind(kind), declared);
            columns.back().serverKind = kind;
        }
        for (; more; more = statement.step())
            for (int i = 0; i < int(columns.size()); ++i)
                appendServerValue(server, i);
    }

    void readAll(Statement &statement, const QList<Field> &declared)
    {
        if (statement.server())
            return readAllFromServer(statement, declared);
        sqlite3_stmt *stmt = statement.handle();
        std::vector<bool> known = takeFields(stmt, declared);
        bool first = true;
        while (statement.step()) {
            if (first) {
                // Computed columns declare no type: the first row tells it.
                for (int i = 0; i < int(known.size()); ++i) {
                    if (known[i])
                        continue;
                    // A first-row NULL, or a text or blob value, leaves such a column Text. Its
                    // type can still change here because no value has been stored yet.
                    const int t = sqlite3_column_type(stmt, i);
                    fields[i].type = t == SQLITE_INTEGER ? RowQuery::Integer
                                                         : (t == SQLITE_FLOAT ? RowQuery::Double : RowQuery::Text);
                    columns[i].type = fields[i].type;
                }
                first = false;
            }
            for (int i = 0; i < int(columns.size()); ++i)
                appendValue(stmt, i);
        }
    }
};

QueryRows::QueryRows() : d(std::make_unique<Private>()) {}
QueryRows::~QueryRows() = default;
QueryRows::QueryRows(QueryRows &&) noexcept = default;
QueryRows &QueryRows::operator=(QueryRows &&) noexcept = default;

QueryRows QueryRows::read(Database &database, const RowQuery &query)
{
    Statement statement(database, query.statement());
    // The statement is executed only inside readAll, by its steps.
    statement.bind(query.values);
    QueryRows rows;
    rows.d->readAll(statement, query.fields);
    return rows;
}

QueryRows QueryRows::readPage(Database &database, const RowQuery &query, const qint64 *keys, qsizetype count)
{
    // The keys travel as one array, a JSON array in the file and an array of
    // bigint on the server; its element order is the row order. A key whose row
    // was deleted meanwhile gives a row of nulls, so that rows and keys stay aligned.
    const bool onServer = database.server() != nullptr;
    // For the keys 7, 3 and 9 the list is "[7,3,9]" in the file and "{7,3,9}" on the server.
    QByteArray list = onServer ? "{" : "[";
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            list += ',';
        list += QByteArray::number(keys[i]);
    }
    list += onServer ? '}' : ']';
    // json_each numbers the array elements in its key column, and WITH ORDINALITY names the
    // ordinal "key", so both sides order by page.key.
    const QString pageKeys = onServer ? QStringLiteral("unnest(CAST(:page_keys AS bigint[])) WITH ORDINALITY AS "
                                                       "page(value, key)")
                                      : QStringLiteral("json_each(:page_keys) AS page");
    // Only the table's own columns are selected, so the page has the same fields as the query's
    // table.
    Statement statement(database, QStringLiteral("select %1.* from %3 LEFT JOIN %1 ON %1.%2 = page.value "
                                                 "ORDER BY page.key")
                                      .arg(query.table, query.key, pageKeys));
    // With no keys the list is empty and the page has no rows.
    statement.bind({{QStringLiteral("page_keys"), QString::fromLatin1(list)}});
    QueryRows rows;
    rows.d->readAll(statement, query.fields);
    return rows;
}

const QList<QueryRows::Field> &QueryRows::fields() const
{
    return d->fields;
}

int QueryRows::fieldCount() const
{
    return int(d->fields.size());
}

int QueryRows::fieldIndex(const QString &name) const
{
    // The first field whose name matches, ignoring case, wins; -1 when none does.
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype QueryRows::rowCount() const
{
    // With no columns there are no rows; otherwise the first column's null flags count them.
    return d->columns.empty() ? 0 : qsizetype(d->columns.front().nulls.size());
}

QVariant QueryRows::value(qsizetype row, int field) const
{
    // An unknown field, including -1 from fieldIndex, or a row out of range gives an invalid
    // QVariant, as a NULL does.
    if (field < 0 || field >= fieldCount() || row < 0 || row >= rowCount())
        return {};
    const Column &c = d->columns[field];
    if (c.nulls[row])
        return {};
    switch (c.type) {
    case RowQuery::Text: {
        const std::string_view bytes = d->pool.get(c.texts[row]);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    case RowQuery::Integer:
        return QVariant::fromValue<qint64>(c.ints[row]);
    case RowQuery::Double:
        return c.doubles[row];
    case RowQuery::DateTime:
        return unpackDateTime(c.ints[row]);
    }
    return {};
}

QVariant QueryRows::value(qsizetype row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QString QueryRows::text(qsizetype row, const QString &field) const
{
    const int f = fieldIndex(field);
    const QVariant v = value(row, f);
    // An unknown name returns here, so d->fields is never indexed with -1.
    if (v.isNull())
        return {};
    // Doubles go through Formats::fromDouble and date-times through Statement::isoText; any other
    // type uses QVariant's string conversion.
    switch (d->fields[f].type) {
    case RowQuery::Double:
        return Formats::fromDouble(v.toDouble());
    case RowQuery::DateTime:
        return Statement::isoText(v.toDateTime());
    default:
        return v.toString();
    }
}

QString QueryRows::displayText(qsizetype row, int field) const
{
    const QVariant v = value(row, field);
    if (v.isNull())
        return {};
    const Field &f = d->fields[field];
    switch (f.type) {
    case RowQuery::Double:
        return f.displayFormat.isEmpty() ? Formats::fromDouble(v.toDouble())
                                         : Formats::formatFloat(f.displayFormat, v.toDouble());
    case RowQuery::Integer:
        // With a display format an integer is formatted as a floating-point number; without one it
        // prints as its plain digits.
        return f.displayFormat.isEmpty() ? v.toString() : Formats::formatFloat(f.displayFormat, v.toDouble());
    case RowQuery::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!f.displayFormat.isEmpty())
            return Formats::formatDateTime(f.displayFormat, dt);
        // Midnight shows as the date alone.
        const QString date = Formats::shortDateText(dt.date());
        return dt.time() == QTime(0, 0) ? date : date + QLatin1Char(' ') + Formats::longTimeText(dt.time());
    }
    default:
        return v.toString();
    }
}

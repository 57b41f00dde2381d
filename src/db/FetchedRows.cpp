/*
 * Runs a data set's statement and stores its rows column by column. readColumns takes names and
 * types from the statement's declarations, overridden by the fields the data set declares.
 * chooseWriteTarget picks the table and key that edits go to and marks which columns may be
 * written. read then steps every row, fixing the type of undeclared columns from the first row and
 * appending each value through appendValue, with texts in the result's TextPool and date-times
 * packed as integer seconds.
 */
#include "db/FetchedRows.h"

#include "db/Statement.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace FetchedRows
{

bool parseIsoDateTime(const char *s, int size, qint64 &packed)
{
    // digits gives -1 when a character is no digit; QDate rejects that as a month or day, and the
    // range check rejects it as an hour, minute or second.
    auto digits = [s](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            value = value * 10 + (s[i] - '0');
        }
        return value;
    };
    // Both forms need the date's ten characters with dashes at positions 4 and 7; any length from
    // 11 to 18 is refused below.
    if (size < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    if (!date.isValid())
        return false;
    int seconds = 0;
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
    // For example, "2024-01-02 12:00:00" gives 2460312 * 86400 + 43200. Characters after the
    // seconds, such as fractions, are not looked at.
    packed = date.toJulianDay() * 86400 + seconds;
    return true;
}

namespace
{

DataSet::FieldType typeFromDeclaration(const char *declared)
{
    // Substrings are tested in this order, so INTEGER is Integer, DATETIME is DateTime, NUMERIC
    // and DOUBLE PRECISION are Double, and anything else, VARCHAR included, is Text.
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("INT"))
        return DataSet::Integer;
    if (type.contains("DATE") || type.contains("TIME"))
        return DataSet::DateTime;
    if (type.contains("REAL") || type.contains("DOUB") || type.contains("FLOA") || type.contains("NUM"))
        return DataSet::Double;
    return DataSet::Text;
}

// The statement's columns as fields, with what the declarations add; where each
// column comes from (table and column name); whether its type is known before
// the first row.
struct Columns {
    QList<DataSet::Field> fields;
    QStringList tables, origins;
    std::vector<bool> typeKnown;
};

Columns readColumns(sqlite3_stmt *stmt, const QList<DataSet::Field> &declared)
{
    Columns out;
    const int count = sqlite3_column_count(stmt);
    // A column without a declared type stays unknown unless a declared field of the same name
    // supplies it.
    out.typeKnown.assign(count, true);
    for (int i = 0; i < count; ++i) {
        DataSet::Field f;
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char *declType = sqlite3_column_decltype(stmt, i);
        out.typeKnown[i] = declType != nullptr;
        f.type = declType ? typeFromDeclaration(declType) : DataSet::Text;
        const char *origin = sqlite3_column_origin_name(stmt, i);
        const char *table = sqlite3_column_table_name(stmt, i);
        out.origins.append(origin ? QString::fromUtf8(origin) : QString());
        out.tables.append(table ? QString::fromUtf8(table) : QString());
        // Names match case-insensitively, and when several declared fields match, the last one
        // wins.
        for (const DataSet::Field &d : declared) {
            if (d.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                f.type = d.type;
                f.width = d.width;
                f.displayFormat = d.displayFormat;
                f.readOnly = d.readOnly;
                out.typeKnown[i] = true;
            }
        }
        out.fields.append(f);
    }
    return out;
}

// The table to write to: the one chosen, or the single table every column comes
// from; its key is the table's integer primary key. Columns of other tables,
// computed ones and the key are read-only.
void chooseWriteTarget(Columns &columns, sqlite3 *database, Result &result)
{
    const QStringList &tables = columns.tables;
    const int count = int(columns.fields.size());
    // When no table was chosen, one is taken only if there is at least one column and every column
    // comes from the same table; an empty table name, as for a computed column, prevents that.
    if (result.table.isEmpty() && count > 0 && !tables.first().isEmpty() &&
        std::all_of(tables.cbegin(), tables.cend(), [&](const QString &t) { return t == tables.first(); })) {
        result.table = tables.first();
    }
    if (!result.table.isEmpty() && result.key.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            int primary = 0, autoinc = 0;
            // The key is a column of the target table that the engine reports as part of its
            // primary key; if several are, the last one found is kept.
            if (tables[i].compare(result.table, Qt::CaseInsensitive) == 0 &&
                sqlite3_table_column_metadata(database, nullptr, tables[i].toUtf8().constData(),
                                              columns.origins[i].toUtf8().constData(), nullptr, nullptr, nullptr,
                                              &primary, &autoinc) == SQLITE_OK &&
                primary) {
                result.key = columns.fields[i].name;
            }
        }
    }
    result.writable.assign(count, false);
    for (int i = 0; i < count; ++i) {
        DataSet::Field &field = columns.fields[i];
        // A column counts as the table's only when it comes from the target table under its own
        // name, so an alias such as "price AS p" leaves it read-only, as do other tables' columns.
        const bool ofTable = !result.table.isEmpty() && tables[i].compare(result.table, Qt::CaseInsensitive) == 0 &&
                             columns.origins[i].compare(field.name, Qt::CaseInsensitive) == 0;
        const bool isKey = field.name.compare(result.key, Qt::CaseInsensitive) == 0;
        if (isKey || !ofTable)
            field.readOnly = true;
        result.writable[i] = ofTable && !isKey && !field.readOnly;
    }
}

void appendValue(sqlite3_stmt *stmt, int i, Column &c, TextPool &pool)
{
    if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
        c.appendNull();
        return;
    }
    switch (c.type) {
    case DataSet::Text: {
        const char *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        const int size = sqlite3_column_bytes(stmt, i);
        // Runs of one value (the register's number, a receipt's time) share their bytes.
        if (!c.texts.empty() && !c.nulls.back()) {
            const std::string_view last = pool.get(c.texts.back());
            if (last.size() == size_t(size) && std::memcmp(last.data(), bytes, size) == 0) {
                c.texts.push_back(c.texts.back());
                c.nulls.push_back(false);
                return;
            }
        }
        c.texts.push_back(pool.add(bytes, size));
        c.nulls.push_back(false);
        return;
    }
    case DataSet::Integer:
        c.ints.push_back(sqlite3_column_int64(stmt, i));
        c.nulls.push_back(false);
        return;
    case DataSet::Double:
        c.doubles.push_back(sqlite3_column_double(stmt, i));
        c.nulls.push_back(false);
        return;
    case DataSet::DateTime: {
        qint64 packed = 0;
        const char *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        // A date-time text that is in none of the accepted forms is stored as NULL instead of
        // failing the read.
        if (parseIsoDateTime(bytes, sqlite3_column_bytes(stmt, i), packed)) {
            c.ints.push_back(packed);
            c.nulls.push_back(false);
        } else {
            c.appendNull();
        }
        return;
    }
    }
}

} // namespace

Result read(Statement &statement, sqlite3 *database, const QList<DataSet::Field> &declared, const QString &table,
            const QString &key)
{
    sqlite3_stmt *stmt = statement.handle();
    Columns columns = readColumns(stmt, declared);
    Result result;
    result.table = table;
    result.key = key;
    chooseWriteTarget(columns, database, result);

    const int count = int(columns.fields.size());
    result.columns.resize(count);
    for (int i = 0; i < count; ++i)
        result.columns[i].type = columns.fields[i].type;
    bool first = true;
    while (statement.step()) {
        if (first) {
            // Computed columns declare no type: the first row tells it.
            for (int i = 0; i < count; ++i) {
                if (columns.typeKnown[i])
                    continue;
                const int t = sqlite3_column_type(stmt, i);
                // For example, count(*) gives SQLITE_INTEGER and becomes Integer, while a NULL in
                // that first row makes the column Text for every row.
                columns.fields[i].type =
                    t == SQLITE_INTEGER ? DataSet::Integer : (t == SQLITE_FLOAT ? DataSet::Double : DataSet::Text);
                result.columns[i].type = columns.fields[i].type;
            }
            first = false;
        }
        for (int i = 0; i < count; ++i)
            appendValue(stmt, i, result.columns[i], result.pool);
    }
    // The fields are moved only now because the first row may have changed their types.
    result.fields = std::move(columns.fields);
    return result;
}

} // namespace FetchedRows

#pragma once

#include "db/DataSet.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class Statement;
struct sqlite3;

// How a data set keeps what it fetched: every value of a column in one vector
// of its type, texts in a shared pool. Used by DataSet only.
namespace FetchedRows
{

// Text values of all rows live in large chunks; a cell holds a 64-bit reference
// (chunk, offset, size). Far smaller than one string object per cell.
class TextPool
{
public:
    static constexpr quint64 ChunkSize = 1 << 20;
    static constexpr quint64 MaxSize = (1 << 24) - 1;

    quint64 add(const char *bytes, qsizetype size)
    {
        if (quint64(size) > MaxSize)
            throw DbError(QStringLiteral("Слишком длинное текстовое значение"));
        if (m_chunks.empty() || m_chunks.back().size() + size > m_chunks.back().capacity()) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(std::max<quint64>(ChunkSize, size));
        }
        std::string &chunk = m_chunks.back();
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
    void clear() { m_chunks.clear(); }

private:
    std::vector<std::string> m_chunks;
};

// Date-times are kept as seconds counted from the start of the Julian day count,
// in local time without a zone: sorting and comparing stay plain integer work.
inline qint64 packDateTime(const QDateTime &value)
{
    return value.date().toJulianDay() * 86400 + value.time().msecsSinceStartOfDay() / 1000;
}

inline QDateTime unpackDateTime(qint64 packed)
{
    return QDateTime(QDate::fromJulianDay(packed / 86400), QTime(0, 0).addSecs(int(packed % 86400)));
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or with a 'T'; false for anything else.
bool parseIsoDateTime(const char *s, int size, qint64 &packed);

// One column of fetched values, stored by type.
struct Column {
    DataSet::FieldType type = DataSet::Text;
    std::vector<qint64> ints; // Integer, DateTime (packed)
    std::vector<double> doubles;
    std::vector<quint64> texts; // TextPool references
    std::vector<bool> nulls;

    qsizetype size() const { return qsizetype(nulls.size()); }
    bool isNull(qsizetype row) const { return nulls[row]; }

    void appendNull()
    {
        nulls.push_back(true);
        switch (type) {
        case DataSet::Text:
            texts.push_back(0);
            break;
        case DataSet::Double:
            doubles.push_back(0);
            break;
        default:
            ints.push_back(0);
        }
    }
    void erase(qsizetype row)
    {
        nulls.erase(nulls.begin() + row);
        switch (type) {
        case DataSet::Text:
            texts.erase(texts.begin() + row);
            break;
        case DataSet::Double:
            doubles.erase(doubles.begin() + row);
            break;
        default:
            ints.erase(ints.begin() + row);
        }
    }
    void popBack()
    {
        nulls.pop_back();
        switch (type) {
        case DataSet::Text:
            texts.pop_back();
            break;
        case DataSet::Double:
            doubles.pop_back();
            break;
        default:
            ints.pop_back();
        }
    }
};

// What one run of a data set's statement gives: the fields (the statement's
// columns with what the declarations add), the table they can be written to and
// its key, and the rows.
struct Result {
    QList<DataSet::Field> fields;
    std::vector<bool> writable; // column belongs to the update table
    QString table, key;
    std::vector<Column> columns;
    TextPool pool;
};

// Steps the bound statement to its end. `table` and `key` are the data set's own
// choice, empty to take them from the statement.
Result read(Statement &statement, sqlite3 *database, const QList<DataSet::Field> &declared, const QString &table,
            const QString &key);

} // namespace FetchedRows

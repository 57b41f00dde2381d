/*
 * Copies every table of the schema from one database into another, file or server in either
 * direction. The location overload refuses a copy of a database onto itself, opens both sides and,
 * when it made the target file, removes it again with its -wal and -shm files on any failure. The
 * Database overload reads the source inside one read-only snapshot and writes the target inside
 * one Transaction, so a failed table leaves the target as it was. A target that already has rows
 * is refused or emptied according to Target, tables go over in keyed pages inserted in groups, and
 * on a server the key sequences are moved past the copied keys before the commit.
 */
#include "db/DatabaseCopy.h"

#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <vector>

namespace
{
// Rows go over in groups: a server gets many rows per statement (one round
// trip for each group instead of each row), and a read never holds more than
// a batch in memory, however large the table.
constexpr int ParametersPerInsert = 4000;
// Each read fetches twenty full insert groups' worth of rows, so a page is written in twenty group
// inserts before the next read.
constexpr int GroupsPerRead = 20;

QString described(const DatabaseLocation &location)
{
    return location.server ? location.server->shown() : QDir::toNativeSeparators(location.file);
}

bool sameDatabase(const DatabaseLocation &a, const DatabaseLocation &b)
{
    if (a.server && b.server) {
        // A server address without a port is taken as PostgreSQL's default 5432, so the same host
        // and database with and without ":5432" count as one database.
        auto port = [](const ServerUrl &url) { return url.port().isEmpty() ? QStringLiteral("5432") : url.port(); };
        return a.server->host() == b.server->host() && port(*a.server) == port(*b.server) &&
               a.server->databaseName() == b.server->databaseName();
    }
    if (a.server || b.server)
        return false;
    // canonicalFilePath resolves links but is empty for a missing file, so it is compared only
    // when both exist; otherwise absolute paths are compared, as for a target not created yet.
    const QFileInfo fileA(a.file), fileB(b.file);
    if (fileA.exists() && fileB.exists())
        return fileA.canonicalFilePath() == fileB.canonicalFilePath();
    return fileA.absoluteFilePath() == fileB.absoluteFilePath();
}

void refuseOneDatabase(const DatabaseLocation &from, const DatabaseLocation &to)
{
    if (sameDatabase(from, to))
        throw AppError(QStringLiteral("Копирование не выполнено: источник и цель — одна и та же база данных %1")
                           .arg(described(to)));
}

// The source's rows as of one moment, however long the copy takes: a
// read-only transaction, ended (nothing to keep) when the copy is done.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &database) : m_database(database)
    {
        // On a file, the first read fixes what the transaction sees.
        m_database.exec(database.server() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                          : QStringLiteral("BEGIN"));
    }
    // Always a rollback: the transaction only read, so there is nothing to keep.
    ~ReadSnapshot() { m_database.rollback(); }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_database;
};

void bindValue(Statement &statement, int index, const QVariant &value)
{
    // Integers and bools go in as 64-bit integers (a bool as 0 or 1), doubles as doubles, and
    // every other type as its text.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        statement.bindAt(index, value.toLongLong());
        return;
    case QMetaType::Bool:
        statement.bindAt(index, qint64(value.toBool()));
        return;
    case QMetaType::Double:
        statement.bindAt(index, value.toDouble());
        return;
    default: // a text; NULL as a null text
        statement.bindAt(index, value.isNull() ? QString() : value.toString());
    }
}

QString insertSql(const Schema::Table &table, int rows)
{
    QStringList marks(table.columns.size(), QStringLiteral("?"));
    // For three columns and two rows the values part is "(?,?,?),(?,?,?)".
    const QString row = u'(' + marks.join(u',') + u')';
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table.name, table.columns.join(QStringLiteral(", ")), QStringList(rows, row).join(u','));
}

// Copies the rows of `table` in the order of their keys; returns how many.
qint64 copyTable(Database &from, Database &to, const Schema::Table &table, const DatabaseCopy::Progress &progress)
{
    Statement count(from, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name));
    // The count serves only the progress report; the loop below ends on the rows it actually
    // reads.
    const qint64 rows = count.step() ? count.integer(0) : 0;
    if (progress)
        progress(table.name, 0, rows);

    const int width = int(table.columns.size());
    // For a 7-column table: 4000 / 7 = 571 rows per insert and 11420 per read; a table with more
    // than 4000 columns still inserts one row at a time.
    const int rowsPerInsert = std::max(1, ParametersPerInsert / width);
    const int rowsPerRead = rowsPerInsert * GroupsPerRead;
    // Every table's key is its first column.
    Statement read(from, QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ?1 ORDER BY %3 LIMIT %4")
                             .arg(table.columns.join(QStringLiteral(", ")), table.name, table.columns.first())
                             .arg(rowsPerRead));
    Statement insertGroup(to, insertSql(table, rowsPerInsert));
    Statement insertRow(to, insertSql(table, 1));
    std::vector<QVariant> values;
    values.reserve(size_t(rowsPerRead) * size_t(width));
    // Starting below every possible key, the first read gets the table's first page; each later
    // read starts after the last key copied, so no page is skipped or read twice.
    qint64 lastKey = std::numeric_limits<qint64>::min();
    qint64 copied = 0;
    for (;;) {
        values.clear();
        read.reset();
        read.bindAt(1, lastKey);
        while (read.step())
            for (int c = 0; c < width; ++c)
                values.push_back(read.value(c));
        const size_t readRows = values.size() / size_t(width);
        if (readRows == 0)
            break;
        // The page is ordered by the key in its first column, so the first value of the last row
        // is the largest key read.
        lastKey = values[(readRows - 1) * size_t(width)].toLongLong();
        size_t row = 0;
        auto insert = [&](Statement &statement, size_t groupRows) {
            for (size_t i = 0; i < groupRows * size_t(width); ++i)
                bindValue(statement, int(i) + 1, values[row * size_t(width) + i]);
            statement.run();
            statement.reset();
            row += groupRows;
        };
        // Full groups go through the prepared group statement and the remainder row by row, e.g.
        // 1200 rows at 571 per group: two groups, then 58 single rows.
        while (readRows - row >= size_t(rowsPerInsert))
            insert(insertGroup, size_t(rowsPerInsert));
        while (row < readRows)
            insert(insertRow, 1);
        copied += qint64(readRows);
        if (progress)
            progress(table.name, copied, std::max(rows, copied));
        // A short page means the table is exhausted, which saves one empty read.
        if (readRows < size_t(rowsPerRead))
            break;
    }
    return copied;
}

// New rows of the server's tables get keys after the copied ones.
void restartServerKeys(Database &to)
{
    for (const Schema::Table &table : Schema::tables()) {
        // setval with false makes the next key MAX + 1 itself, e.g. 42 after keys up to 41, and 1
        // for an empty table.
        Statement restart(to, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'),"
                                             " COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                                  .arg(table.name, table.columns.first()));
        restart.run();
    }
}

QString firstTableWithRows(Database &database)
{
    for (const Schema::Table &table : Schema::tables()) {
        Statement any(database, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.name));
        if (any.step())
            return table.name;
    }
    return {};
}
} // namespace

QList<DatabaseCopy::Copied> DatabaseCopy::copy(Database &from, Database &to, Target target, const Progress &progress)
{
    refuseOneDatabase(from.location(), to.location());
    const ReadSnapshot snapshot(from);
    // Declared after the snapshot, so it is destroyed first: an uncommitted write rolls back
    // before the read ends.
    Transaction writing(to);
    QStringList names;
    for (const Schema::Table &table : Schema::tables())
        names << table.name;
    // Other writers wait until the copy is committed (a file's writers wait for
    // its write lock, which the transaction took); readers go on.
    if (to.server())
        to.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))));
    // Checked only after the lock, so no other writer can fill the target between the check and
    // the copy.
    if (const QString filled = firstTableWithRows(to); !filled.isEmpty()) {
        if (target == Target::MustBeEmpty)
            throw TargetNotEmpty(QStringLiteral("Копирование не выполнено: в базе данных %1 уже есть данные "
                                                "(таблица %2)")
                                     .arg(described(to.location()), filled));
        // Emptying is inside the write transaction, so a failed copy brings the deleted rows back
        // too.
        for (const QString &name : std::as_const(names))
            to.exec(QStringLiteral("DELETE FROM %1").arg(name));
    }
    QList<Copied> copied;
    for (const Schema::Table &table : Schema::tables()) {
        try {
            copied.append({table.name, copyTable(from, to, table, progress)});
        } catch (const AppError &e) {
            // Thrown while the Transaction unwinds, whose rollback keeps the promise that the
            // target is unchanged.
            throw DbError(QStringLiteral("Копирование не выполнено: таблица %1 не скопирована, база данных %2 "
                                         "оставлена без изменений\n%3")
                              .arg(table.name, described(to.location()), e.text()));
        }
    }
    if (to.server())
        restartServerKeys(to);
    writing.commit();
    return copied;
}

QList<DatabaseCopy::Copied> DatabaseCopy::copy(const DatabaseLocation &from, const DatabaseLocation &to, Target target,
                                               const Progress &progress)
{
    refuseOneDatabase(from, to);
    // Opening a missing file would make an empty database of it.
    if (!from.server && !QFileInfo::exists(from.file))
        throw AppError(QStringLiteral("Копирование не выполнено: нет файла базы данных %1").arg(described(from)));
    Database source;
    from.open(source);
    // Decided before opening, because opening a missing file creates it.
    const bool made = !to.server && !QFileInfo::exists(to.file);
    Database destination;
    try {
        to.open(destination);
        return copy(source, destination, target, progress);
    } catch (...) {
        if (made) {
            // Closed first so that the connection no longer holds the files being removed.
            destination.close();
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(to.file + suffix);
        }
        throw;
    }
}

#include "db/DatabaseRebuild.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <memory>
#include <sqlite3.h>

namespace DatabaseRebuild
{
namespace
{
using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3 *)>;

Connection connect(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    Connection connection(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw db ? DbError::fromEngine(db) : DbError::fromEngine(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    Database::secure(db);
    return connection;
}

void exec(sqlite3 *db, const QString &sql)
{
    Statement(db, sql).run();
}

QString firstText(sqlite3 *db, const QString &sql)
{
    Statement query(db, sql);
    return query.step() ? query.value(0).toString() : QString();
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Byte 18 and 19 of the header say 2 when the file keeps a write-ahead log.
// None comes with the copy: marked 1, it reads as the same file with a
// rollback journal, and no log or shared-memory file is made beside it.
void dropWalMark(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw AppError(QStringLiteral("файл не открывается\n") + file.errorString());
    const QByteArray head = file.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        throw AppError(QStringLiteral("это не файл базы данных SQLite"));
    if ((head.at(18) == 2 || head.at(19) == 2) && !(file.seek(18) && file.write("\x01\x01", 2) == 2))
        throw AppError(QStringLiteral("файл не записывается\n") + file.errorString());
}

// The program's tables of a database (not SQLite's own).
QStringList tablesOf(sqlite3 *db)
{
    Statement query(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                                       "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    while (query.step())
        names << query.value(0).toString();
    return names;
}

QStringList columnsOf(sqlite3 *db, const QString &table)
{
    Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    QStringList names;
    while (info.step())
        names << info.value(1).toString();
    return names;
}

// The stored columns of `table` in the source, lower-cased; refuses an object
// of that name that is not a plain table (a view would run when read).
QSet<QString> storedColumns(sqlite3 *source, const QString &table)
{
    Statement object(source, QStringLiteral("SELECT type, sql FROM sqlite_schema WHERE name = :name COLLATE NOCASE"));
    object.bind({{QStringLiteral("name"), table}});
    if (!object.step())
        throw AppError(QStringLiteral("в базе нет таблицы %1").arg(table));
    const QString type = object.value(0).toString();
    const QString sql = object.value(1).toString().simplified();
    if (type != QLatin1String("table") || sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        throw AppError(QStringLiteral("%1 в базе не таблица, а %2")
                           .arg(table, type == QLatin1String("view") ? QStringLiteral("представление")
                                                                     : QStringLiteral("объект другого рода")));
    // Hidden and generated columns (hidden > 0) hold nothing stored.
    Statement info(source, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(table)));
    QSet<QString> stored;
    while (info.step())
        if (info.value(6).toLongLong() == 0)
            stored.insert(info.value(1).toString().toLower());
    return stored;
}

void copyTable(sqlite3 *source, sqlite3 *fresh, const QString &table)
{
    const QSet<QString> stored = storedColumns(source, table);
    const QStringList columns = columnsOf(fresh, table);
    QStringList names, places;
    for (const QString &column : columns) {
        if (!stored.contains(column.toLower()))
            throw AppError(QStringLiteral("в таблице %1 нет столбца %2").arg(table, column));
        names << quoted(column);
        places << QStringLiteral("?");
    }
    Statement read(source, QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), quoted(table)));
    // Rows that a key of the program's schema finds twice are kept once.
    Statement write(fresh, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(table), names.join(QLatin1Char(',')), places.join(QLatin1Char(','))));
    while (read.step()) {
        for (int c = 0; c < columns.size(); ++c)
            sqlite3_bind_value(write.handle(), c + 1, sqlite3_column_value(read.handle(), c));
        write.run();
        write.reset();
    }
}
} // namespace

void rebuild(const QString &sourceFile, const QString &freshFile)
{
    dropWalMark(sourceFile);
    const Connection source = connect(sourceFile, SQLITE_OPEN_READONLY);
    const QString verdict = firstText(source.get(), QStringLiteral("PRAGMA quick_check"));
    if (verdict != QLatin1String("ok"))
        throw AppError(QStringLiteral("файл базы данных повреждён\n") + verdict);
    int version = firstText(source.get(), QStringLiteral("PRAGMA user_version")).toInt();
    if (version > Schema::latestVersion())
        throw AppError(QStringLiteral("база данных создана более новой версией программы"));
    // A file without a version number was made before versions were kept.
    version = std::max(version, 1);

    {
        // The schema of the archive's version, then its rows.
        const Connection fresh = connect(freshFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        exec(fresh.get(), QStringLiteral("BEGIN"));
        for (int step = 0; step < version; ++step)
            for (const QString &sql : Schema::migrations().at(step))
                exec(fresh.get(), sql);
        exec(fresh.get(), QStringLiteral("PRAGMA user_version = %1").arg(version));
        for (const QString &table : tablesOf(fresh.get()))
            copyTable(source.get(), fresh.get(), table);
        exec(fresh.get(), QStringLiteral("COMMIT"));
    }
    // The later steps, as for any older file the program opens.
    Database database;
    database.open(freshFile);
    database.close();
    // One file that stands alone: no write-ahead log left beside it.
    const Connection fresh = connect(freshFile, SQLITE_OPEN_READWRITE);
    firstText(fresh.get(), QStringLiteral("PRAGMA journal_mode = DELETE"));
}

} // namespace DatabaseRebuild

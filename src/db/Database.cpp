#include "db/Database.h"

#include "core/ActivityLog.h"
#include "db/DatabaseFile.h"
#include "db/DatabaseLocation.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/ServerConnection.h"
#include "db/SqlFunctions.h"
#include "db/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <array>
#include <memory>
#include <sqlite3.h>
#include <unordered_map>

struct Database::Private {
    sqlite3 *db = nullptr;
    std::unique_ptr<ServerConnection> server;
    QString path;
    // Statements of exec, kept prepared: a data set posting row after row runs
    // the same few statements thousands of times.
    std::unordered_map<QString, std::unique_ptr<Statement>> prepared;
};

Database::Database() : d(new Private) {}

Database::~Database()
{
    close();
    delete d;
}

namespace
{
// How long a connection waits for another one's write before it gives up.
constexpr int BusyTimeoutMs = 60000;

int userVersion(sqlite3 *db)
{
    Statement query(db, QStringLiteral("PRAGMA user_version"));
    return query.step() ? sqlite3_column_int(query.handle(), 0) : 0;
}

// A file without a version number was made before versions were kept: it
// holds the first schema.
int storedVersion(sqlite3 *db, bool existed)
{
    const int version = userVersion(db);
    return existed && version == 0 ? 1 : version;
}

// The rows of tb_z, tb_ch and tb_pr.
using JournalRows = std::array<qint64, 3>;
JournalRows journalRows(sqlite3 *db)
{
    JournalRows rows{};
    int i = 0;
    for (const char *table : {"tb_z", "tb_ch", "tb_pr"}) {
        Statement count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        rows[i++] = count.step() ? sqlite3_column_int64(count.handle(), 0) : 0;
    }
    return rows;
}

// Z reports and documents that share their key with another row but differ
// from it in some column: the copies that the keys leave no room for, though
// they are not plain repeats.
using DifferingCopies = std::array<qint64, 2>;
DifferingCopies differingCopies(sqlite3 *db)
{
    DifferingCopies copies{};
    int i = 0;
    for (const char *sql :
         {"SELECT (SELECT COUNT(*) FROM (SELECT DISTINCT zn, z, data_z, NChk, NRet, STax0, STax1, STax2,"
          " STax3, STax4, SRet0, SRet1, SRet2, SRet3, SRet4 FROM tb_z WHERE zn IS NOT NULL AND z IS NOT"
          " NULL)) - (SELECT COUNT(*) FROM (SELECT DISTINCT zn, z FROM tb_z WHERE zn IS NOT NULL AND z"
          " IS NOT NULL))",
          "SELECT (SELECT COUNT(*) FROM (SELECT DISTINCT zn, z, di_chek, type_ch, data_ch, sum_ch, sum_ch2,"
          " sum_ch3, sum_ch4, sum_ch5, sum_disc FROM tb_ch WHERE zn IS NOT NULL AND z IS NOT NULL AND"
          " di_chek IS NOT NULL)) - (SELECT COUNT(*) FROM (SELECT DISTINCT zn, z, di_chek FROM tb_ch"
          " WHERE zn IS NOT NULL AND z IS NOT NULL AND di_chek IS NOT NULL))"}) {
        Statement count(db, QString::fromLatin1(sql));
        copies[i++] = count.step() ? sqlite3_column_int64(count.handle(), 0) : 0;
    }
    return copies;
}

// With a write-ahead log, readers (the window's grids, an export) never wait
// for a writer and a writer never waits for them. A commit then reaches the
// disk at the next checkpoint rather than at once: a power failure may lose the
// last journal rows stored, which the next download reads again. A file that
// cannot change its mode now (read-only, or open in an older build) keeps the
// one it has.
void useWriteAheadLog(sqlite3 *db)
{
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

// Every table and column the program uses must be there.
void checkTables(sqlite3 *db)
{
    for (const Schema::Table &table : Schema::tables()) {
        Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(table.name));
        QSet<QString> present;
        while (info.step())
            present.insert(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.handle(), 1))).toLower());
        if (present.isEmpty())
            throw DbError(QStringLiteral("В базе данных нет таблицы %1").arg(table.name));
        for (const QString &column : table.columns)
            if (!present.contains(column.toLower()))
                throw DbError(QStringLiteral("В таблице %1 нет столбца %2").arg(table.name, column));
    }
}
// The server's tables: every table and column the program uses must be there too.
void checkServerTables(Database &database)
{
    Statement info(database, QStringLiteral("SELECT column_name FROM information_schema.columns"
                                            " WHERE table_schema = current_schema() AND table_name = ?1"));
    for (const Schema::Table &table : Schema::tables()) {
        info.reset();
        info.bindAt(1, table.name);
        QSet<QString> present;
        while (info.step())
            present.insert(info.text(0).toLower());
        if (present.isEmpty())
            throw DbError(QStringLiteral("В базе данных нет таблицы %1").arg(table.name));
        for (const QString &column : table.columns)
            if (!present.contains(column.toLower()))
                throw DbError(QStringLiteral("В таблице %1 нет столбца %2").arg(table.name, column));
    }
}

// The key of the advisory lock under which one connection creates or updates
// the server's tables while the others wait.
constexpr qint64 SchemaLockKey = 0x6f726e657461; // "orneta"
} // namespace

void Database::open(const QString &path, ActivityLog *log)
{
    close();
    const bool existed = QFileInfo::exists(path);
    if (!existed && !QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DbError(QStringLiteral("Не удалось создать папку %1").arg(QFileInfo(path).absolutePath()));
    const int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const DbError error =
            db ? DbError::fromEngine(db) : DbError::fromEngine(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(db);
        throw error;
    }
    secure(db);
    DatabaseFile::protect(path);
    d->db = db;
    d->path = path;
    // Several connections write to the file (the window, downloads running side
    // by side, a nightly run): one waits for another's write instead of failing.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    addSqlFunctions(db);
    try {
        // A file of another kind fails here ("file is not a database").
        const int version = storedVersion(db, existed);
        if (version > Schema::latestVersion())
            throw DbError(QStringLiteral("База данных создана более новой версией программы"));
        if (version < Schema::latestVersion())
            migrate(existed, log);
        else
            checkTables(db);
        useWriteAheadLog(db);
    } catch (...) {
        close();
        throw;
    }
}

void Database::open(const ServerUrl &url)
{
    close();
    d->path.clear();
    d->server = std::make_unique<ServerConnection>(url);
    try {
        migrateServer();
    } catch (...) {
        close();
        throw;
    }
}

void Database::migrateServer()
{
    // Workstations connecting at once: the first creates or updates the tables
    // under the lock, the others wait for it and find them done. The lock
    // ends with the transaction.
    Transaction transaction(*this);
    exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLockKey));
    Statement exists(*this, QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL"));
    if (!exists.step() || exists.value(0) != QVariant(true))
        exec(QStringLiteral("CREATE TABLE schema_version (version integer NOT NULL)"));
    Statement stored(*this, QStringLiteral("SELECT max(version) FROM schema_version"));
    int version = stored.step() ? int(stored.integer(0)) : 0;
    const QList<QStringList> &steps = Schema::serverMigrations();
    if (version > steps.size())
        throw DbError(QStringLiteral("База данных создана более новой версией программы"));
    if (version < steps.size()) {
        for (; version < steps.size(); ++version)
            for (const QString &step : steps.at(version))
                exec(step);
        exec(QStringLiteral("DELETE FROM schema_version"));
        exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (:version)"),
             {{QStringLiteral("version"), version}});
    }
    checkServerTables(*this);
    transaction.commit();
}

void Database::migrate(bool existed, ActivityLog *log)
{
    // One connection brings the file up to date; another one opening it at the
    // same time waits here for the write lock and then finds it done.
    Transaction transaction(*this);
    int version = storedVersion(d->db, existed);
    const JournalRows before = version > 0 ? journalRows(d->db) : JournalRows{};
    // The keys came with the second version.
    const DifferingCopies differing = version == 1 ? differingCopies(d->db) : DifferingCopies{};
    for (; version < Schema::latestVersion(); ++version) {
        for (const QString &step : Schema::migrations().at(version))
            exec(step);
        exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
    }
    // A file that still lacks a table or column is left exactly as it was.
    checkTables(d->db);
    const JournalRows after = journalRows(d->db);
    transaction.commit();
    if (!log || before == after)
        return;
    QString removed = QStringLiteral("База данных обновлена: удалены повторы — Z-отчётов %1, документов %2, "
                                     "строк товаров %3")
                          .arg(before[0] - after[0])
                          .arg(before[1] - after[1])
                          .arg(before[2] - after[2]);
    if (differing != DifferingCopies{})
        removed += QStringLiteral("; из них отличались от оставленной первой копии: Z-отчётов %1, документов %2")
                       .arg(differing[0])
                       .arg(differing[1]);
    log->append(removed);
}

void Database::snapshot(const QString &source, const QString &target)
{
    using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3 *)>;
    auto openFile = [](const QString &path, int flags) {
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
        Connection connection(db, sqlite3_close_v2);
        if (rc != SQLITE_OK)
            throw db ? DbError::fromEngine(db) : DbError::fromEngine(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        secure(db);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        return connection;
    };
    // Read-write, so that closing the last connection folds the write-ahead log
    // back into the file as usual.
    const Connection from = openFile(source, SQLITE_OPEN_READWRITE);
    const Connection to = openFile(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The copy lives only until it is archived: waiting for the disk to have it
    // would only delay the archive.
    if (sqlite3_exec(to.get(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(to.get())));
    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        throw DbError::fromEngine(to.get());
    // All pages in one step: one read transaction, one moment of the database.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DbError::fromEngine(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    // The copied header still asks for a write-ahead log; the copy needs none.
    if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError::fromEngine(to.get());
}

void Database::secure(sqlite3 *db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

void Database::close()
{
    d->prepared.clear(); // the file closes only once its statements are gone
    if (d->db) {
        sqlite3_close_v2(d->db);
        d->db = nullptr;
    }
    d->server.reset();
}

bool Database::isOpen() const
{
    return d->db != nullptr || d->server != nullptr;
}

QString Database::path() const
{
    return d->path;
}

DatabaseLocation Database::location() const
{
    if (d->server)
        return DatabaseLocation(d->server->url());
    return DatabaseLocation(d->path);
}

void Database::exec(const QString &sql, const QVariantMap &params)
{
    const int MaxPrepared = 64;
    auto found = d->prepared.find(sql);
    if (found == d->prepared.end()) {
        auto statement = std::make_unique<Statement>(*this, sql);
        if (d->prepared.size() >= MaxPrepared)
            d->prepared.clear();
        found = d->prepared.emplace(sql, std::move(statement)).first;
    }
    Statement &statement = *found->second;
    // Reset also after a failure, so that no half-run statement holds the file.
    struct ResetAfterRun {
        Statement &statement;
        ~ResetAfterRun() { statement.reset(); }
    } resetAfterRun{statement};
    statement.bind(params);
    statement.run();
}

void Database::begin()
{
    exec(d->server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    // Called from destructors: a failed rollback leaves nothing more to undo.
    if (!inTransaction())
        return;
    if (d->server)
        d->server->runQuietly("ROLLBACK");
    else
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::inTransaction() const
{
    if (d->server)
        return d->server->inTransaction();
    return d->db && !sqlite3_get_autocommit(d->db);
}

void Database::savepoint()
{
    exec(QStringLiteral("SAVEPOINT nested"));
}

void Database::releaseSavepoint()
{
    exec(QStringLiteral("RELEASE nested"));
}

void Database::rollbackToSavepoint()
{
    // Called from destructors, like rollback().
    if (!inTransaction())
        return;
    if (d->server)
        d->server->runQuietly("ROLLBACK TO nested; RELEASE nested");
    else
        sqlite3_exec(d->db, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
}

sqlite3 *Database::handle() const
{
    return d->db;
}

ServerConnection *Database::server() const
{
    return d->server.get();
}

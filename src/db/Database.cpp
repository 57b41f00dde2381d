#include "db/Database.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/SqlFunctions.h"
#include "db/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <memory>
#include <sqlite3.h>
#include <unordered_map>

struct Database::Private {
    sqlite3 *db = nullptr;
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
int userVersion(sqlite3 *db)
{
    Statement query(db, QStringLiteral("PRAGMA user_version"));
    return query.step() ? sqlite3_column_int(query.handle(), 0) : 0;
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
} // namespace

void Database::open(const QString &path)
{
    close();
    const bool existed = QFileInfo::exists(path);
    if (!existed && !QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DbError(QStringLiteral("Не удалось создать папку %1").arg(QFileInfo(path).absolutePath()));
    const int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DbError(text);
    }
    d->db = db;
    d->path = path;
    // Several connections write to the file (the window, downloads running side
    // by side, a nightly run): one waits for another's write instead of failing.
    sqlite3_busy_timeout(db, 30000);
    addSqlFunctions(db);
    try {
        // A file of another kind fails here ("file is not a database").
        int version = userVersion(db);
        if (version > Schema::latestVersion())
            throw DbError(QStringLiteral("База данных создана более новой версией программы"));
        // A file without a version number was made before versions were kept: it holds the first schema.
        if (existed && version == 0)
            version = 1;
        for (; version < Schema::latestVersion(); ++version) {
            Transaction transaction(*this);
            for (const QString &step : Schema::migrations().at(version))
                exec(step);
            exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
            transaction.commit();
        }
        checkTables(db);
    } catch (...) {
        close();
        throw;
    }
}

void Database::checkFile(const QString &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> closer(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw DbError(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    Statement check(db, QStringLiteral("PRAGMA quick_check"));
    const QString verdict =
        check.step() ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check.handle(), 0)))
                     : QString();
    if (verdict != QLatin1String("ok"))
        throw DbError(QStringLiteral("файл базы данных повреждён (%1)").arg(verdict));
    if (userVersion(db) > Schema::latestVersion())
        throw DbError(QStringLiteral("База данных создана более новой версией программы"));
    checkTables(db);
}

void Database::close()
{
    d->prepared.clear(); // the file closes only once its statements are gone
    if (d->db) {
        sqlite3_close_v2(d->db);
        d->db = nullptr;
    }
}

bool Database::isOpen() const
{
    return d->db != nullptr;
}

QString Database::path() const
{
    return d->path;
}

void Database::exec(const QString &sql, const QVariantMap &params)
{
    const int MaxPrepared = 64;
    auto found = d->prepared.find(sql);
    if (found == d->prepared.end()) {
        auto statement = std::make_unique<Statement>(d->db, sql);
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
    exec(QStringLiteral("BEGIN"));
}

void Database::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    // Called from destructors: a failed rollback leaves nothing more to undo.
    if (d->db && !sqlite3_get_autocommit(d->db))
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::inTransaction() const
{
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
    if (inTransaction())
        sqlite3_exec(d->db, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
}

sqlite3 *Database::handle() const
{
    return d->db;
}

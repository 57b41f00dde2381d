#pragma once

#include <QString>
#include <QVariantMap>

class ActivityLog;
struct DatabaseLocation;
class ServerConnection;
class ServerUrl;
struct sqlite3;

// The connection to the program's database: a SQLite file, or a PostgreSQL
// server that several workstations share. Repositories read and write through
// it with Statement, which works on both; commands use it directly only for
// transactions. Failures throw DbError.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating it when missing, with its tables), brings a file of an
    // older build up to date and checks the schema. What the update removed
    // (rows stored twice by older builds) goes to `log`.
    void open(const QString &path, ActivityLog *log = nullptr);
    // Connects to the server and creates the program's tables there at the
    // first connection, or brings them up to date.
    void open(const ServerUrl &url);
    // Writes a whole, consistent copy of the database file `source` into the new
    // file `target`, through SQLite's online backup: everything committed is in
    // it (also what still waits in the write-ahead log), nothing half-written
    // is, however many connections write meanwhile. The copy is one file with
    // no write-ahead log of its own. Throws DbError.
    static void snapshot(const QString &source, const QString &target);
    // What every connection the program opens runs with: a file's schema may
    // call only the functions marked safe for it (trusted_schema off), no SQL
    // can corrupt the file (defensive), and no trigger or view that a file
    // carries ever runs (the program's schema has none).
    static void secure(sqlite3 *db);
    void close();
    bool isOpen() const;
    // The database file; empty on a server.
    QString path() const;
    // What it is open on, for another connection to the same database.
    DatabaseLocation location() const;

    // A statement that returns no rows, with `:name` parameters.
    void exec(const QString &sql, const QVariantMap &params = {});

    // On a file, takes the write lock at once (BEGIN IMMEDIATE): a transaction
    // that read first and then found another writer could not wait for it. A
    // server locks rows as they are written.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;
    // A savepoint inside the open transaction: released into it, or undone alone.
    void savepoint();
    void releaseSavepoint();
    void rollbackToSavepoint();

    // The file's connection; null on a server.
    sqlite3 *handle() const;
    // The server's connection; null on a file.
    ServerConnection *server() const;

private:
    void migrate(bool existed, ActivityLog *log);
    void migrateServer();

    struct Private;
    Private *d;
};

// Rolls back unless committed; for a group of writes that stands or falls together.
// Inside an open transaction it is a savepoint: committing hands its writes to
// the outer transaction, and a rollback undoes only them.
class Transaction
{
public:
    explicit Transaction(Database &db) : m_db(db), m_nested(db.inTransaction())
    {
        m_nested ? m_db.savepoint() : m_db.begin();
    }
    ~Transaction()
    {
        if (!m_done)
            m_nested ? m_db.rollbackToSavepoint() : m_db.rollback();
    }
    void commit()
    {
        m_nested ? m_db.releaseSavepoint() : m_db.commit();
        m_done = true;
    }

private:
    Database &m_db;
    const bool m_nested;
    bool m_done = false;
};

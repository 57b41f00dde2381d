#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class Database;
struct sqlite3;
struct sqlite3_stmt;

// One prepared statement with `:name` or `?n` parameters, on the database file
// or on the database server, whichever the Database is open on. Values are
// always bound, never pasted into the text. Failures throw DbError.
class Statement
{
public:
    Statement(Database &database, const QString &sql);
    // On a database file alone (snapshots, rebuilds, the grids' readers).
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds every parameter of the statement by name (case-insensitive, without
    // the leading ':'); a parameter missing from `params` is bound as NULL.
    void bind(const QVariantMap &params);
    // Binding by position (1-based), for statements run many times in a row: a
    // null text and an invalid date-time bind NULL.
    void bindAt(int index, qint64 value);
    void bindAt(int index, double value);
    void bindAt(int index, const QString &value);
    void bindAt(int index, const QDateTime &value);
    // The names of the statement's `:name` parameters, without the ':'.
    QStringList parameterNames() const;
    // True while a row is available.
    bool step();
    // Runs to the end; for statements that return no rows.
    void run();
    // Ready to run again; releases what the last run held.
    void reset();
    // The number of columns of its rows.
    int columnCount() const;
    // A column of the current row: qint64, double, QString or a null QVariant.
    QVariant value(int column) const;
    // A column of the current row as a number (0 for NULL) or a text (null for NULL).
    qint64 integer(int column) const;
    QString text(int column) const;
    // The rows the last run inserted, changed or deleted.
    qint64 changes() const;

    // The statement on the database file; null on the server.
    sqlite3_stmt *handle() const { return m_stmt; }
    // The statement on the server (ServerStatement.h); null on the database file.
    struct Server;
    Server *server() const { return m_server.get(); }

    static void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
    // Date-times travel as local ISO text.
    static QString isoText(const QDateTime &value);

private:
    [[noreturn]] void fail() const;
    void prepare(sqlite3 *db, const QString &sql);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<Server> m_server;
};

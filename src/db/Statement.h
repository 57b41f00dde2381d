#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement with `:name` parameters. Values are always bound,
// never pasted into the text. Failures throw DbError.
class Statement
{
public:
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
    // A column of the current row: qint64, double, QString or a null QVariant.
    QVariant value(int column) const;

    sqlite3_stmt *handle() const { return m_stmt; }

    static void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
    // Date-times travel as local ISO text.
    static QString isoText(const QDateTime &value);

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

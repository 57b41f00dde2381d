#pragma once

#include "db/ServerUrl.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

// What a statement on the server returned.
using ServerResult = std::unique_ptr<pg_result, void (*)(pg_result *)>;

// One connection to a PostgreSQL server (libpq). Statements take their values
// as $1, $2… parameters, always bound, never pasted into the text. Failures
// throw DbError: a server that cannot be reached says so first, in the
// program's words, with libpq's text on a second line; no text ever holds the
// password or a bound value.
class ServerConnection
{
public:
    // Connects (within 10 s unless the URL sets connect_timeout).
    explicit ServerConnection(const ServerUrl &url);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Runs one statement; the rows it returned, each value as value() reads
    // it. A QDateTime binds as local ISO text, as it is stored in the database file.
    QList<QVariantList> exec(const QString &sql, const QVariantList &values = {});

    // Runs `sql` with the texts of its $n parameters (nullptr binds NULL).
    ServerResult run(const QByteArray &sql, const std::vector<const char *> &parameters);
    // Prepares `sql` under `name` for runPrepared(), which runs it as run() does.
    void prepare(const QByteArray &name, const QByteArray &sql);
    ServerResult runPrepared(const QByteArray &name, const std::vector<const char *> &parameters);
    // Forgets a prepared statement; quietly, since it is called from destructors.
    void discard(const QByteArray &name) noexcept;
    // A name no other statement prepared on this connection has.
    QByteArray newStatementName();
    // Stores `rows` into `target`, a table and its columns ("t (a, b)"), by
    // COPY … FROM STDIN: `rows` in COPY's text format (ServerCopyIn). The
    // number of rows stored.
    qint64 copyIn(const QString &target, const QByteArray &rows);
    // Runs statements whose failure leaves nothing to do (a rollback from a destructor).
    void runQuietly(const char *sql) noexcept;
    // True between BEGIN and its COMMIT or ROLLBACK, also after a failure in it.
    bool inTransaction() const;

    // The parameter's text as the server reads it; none binds NULL.
    static std::optional<QByteArray> parameterText(const QVariant &value);
    // A value of a result: a qint64, double, bool, QString or a null QVariant
    // by the column's type. A numeric column gives its exact text ("12.50"),
    // as the database file keeps an amount; a timestamp its ISO text.
    static QVariant value(const pg_result *result, int row, int column);
    // What a column of a result holds, by its type.
    enum class ValueKind { Boolean, Integer, Real, Numeric, DateTime, Text };
    static ValueKind kindOf(const pg_result *result, int column);

    const ServerUrl &url() const { return m_url; }

private:
    ServerResult checked(pg_result *result);

    ServerUrl m_url;
    pg_conn *m_connection = nullptr;
    quint64 m_statementNames = 0;
};

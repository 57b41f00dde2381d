#pragma once

#include "db/ServerConnection.h"
#include "db/ServerSql.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <string_view>
#include <vector>

// A Statement on the database server: its parameters as $n (ServerSql), the
// texts bound to them, and the rows of its last run. A statement run a second
// time is prepared on the server, so that one run many times in a row (a
// journal's inserts) is parsed and planned once; one run once costs a single
// round trip.
struct Statement::Server {
    Server(ServerConnection &connection, const QString &sql);
    ~Server();

    void bind(const QVariantMap &params);
    void bindAt(int index, std::optional<QByteArray> text);
    QStringList parameterNames() const;
    bool step();
    void reset();
    QVariant value(int column) const;
    int columnCount() const;
    qint64 changes() const;
    // For readers of many rows: a column of the current row as the server
    // wrote it (numbers in C notation, date-times as ISO text), without
    // conversion; whether it is NULL; and the columns' names and kinds.
    std::string_view rawText(int column) const;
    bool isNull(int column) const;
    QString columnName(int column) const;
    ServerConnection::ValueKind columnKind(int column) const;

private:
    void execute();

    ServerConnection &m_connection;
    const ServerSql m_sql;
    std::vector<std::optional<QByteArray>> m_values;
    QByteArray m_preparedName; // empty until the second run
    int m_runs = 0;
    ServerResult m_result;
    int m_row = -1; // the current row of m_result; -1 before the run
};

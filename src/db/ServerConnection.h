#pragma once

#include "db/ServerUrl.h"

#include <QList>
#include <QVariant>

struct pg_conn;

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

    // Runs one statement; the rows it returned, each value a qint64, double,
    // bool, QString or a null QVariant by the column's type. A QDateTime binds
    // as local ISO text, as it is stored in the database file.
    QList<QVariantList> exec(const QString &sql, const QVariantList &values = {});

    const ServerUrl &url() const { return m_url; }

private:
    ServerUrl m_url;
    pg_conn *m_connection = nullptr;
};

#pragma once

#include "db/ServerUrl.h"

#include <QString>
#include <optional>

class ActivityLog;
class Database;

// Where a database is: a file, or a server. Work on a thread of its own opens
// a connection of its own to the database the window or the run has open.
struct DatabaseLocation {
    DatabaseLocation() = default;
    // A database file (taken as it is: callers hand over a path).
    DatabaseLocation(const QString &path) : file(path) {}
    DatabaseLocation(const ServerUrl &url) : server(url) {}

    QString file; // empty on a server
    std::optional<ServerUrl> server;

    // Opens `database` here; see Database::open.
    void open(Database &database, ActivityLog *log = nullptr) const;
};

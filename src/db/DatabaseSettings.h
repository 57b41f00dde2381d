#pragma once

#include "db/ServerUrl.h"

#include <QString>
#include <optional>

// Which database a run uses: a file, or a server named by `--db` or by the
// setting url of the section [database] in the orneta.ini beside the database
// file (BackupSettings::settingsFile). Without either, the file beside the
// program, as always.
namespace DatabaseSettings
{
// The server of the [database] url setting of the ini beside `databaseFile`;
// none when it is not set. Throws AppError when it is set but is no server URL
// (the message never quotes it: it may hold a password).
std::optional<ServerUrl> serverUrl(const QString &databaseFile);

// The server `--db` names (`dbOption`), else the one of the ini setting; none
// for a database file. Throws AppError as serverUrl.
std::optional<ServerUrl> chosenServer(const QString &dbOption, const QString &defaultDatabaseFile);
} // namespace DatabaseSettings

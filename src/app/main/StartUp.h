#pragma once

#include "core/CommandContext.h"
#include "core/StartInfo.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseLocation.h"

#include <QStringList>
#include <optional>

// The start of a run, before the main window is built: the database it uses,
// the first log lines, the database made at the very first start, the plan of
// its archive and the running formats. The archive itself is written once the
// window is up (StartupArchive).
namespace StartUp
{

// The value of the program's `--db` option among `arguments`; empty without one.
QString databaseOption(const QStringList &arguments);
// The database of the run: what `--db` names (`dbOption`: a server's URL or a
// database file), else the server of the setting url of [database] in the
// orneta.ini beside `start.databaseFile`, else that file. Throws AppError for a
// URL that names no server properly (the text never quotes a password).
DatabaseLocation chosenDatabase(const StartInfo &start, const QString &dbOption);

// `start` tells the moment and the folder of the start (the archives go under
// it) and the database file; `database` is the database in use, none when the
// choice failed. A start whose archive cannot be planned (an unreadable
// database, a wrong setting, no archive folder) is shown in a message box and
// leaves the formats as the archive set them; no plan then, and the program
// goes on. A database on a server is not archived at start (the server's own
// backups serve): a log line says so.
std::optional<DatabaseBackup::StartPlan> run(CommandContext context, const StartInfo &start,
                                             const std::optional<DatabaseLocation> &database);
// The same for the database file of `start`.
inline std::optional<DatabaseBackup::StartPlan> run(CommandContext context, const StartInfo &start)
{
    return run(context, start, DatabaseLocation(start.databaseFile));
}

} // namespace StartUp

/*
 * Runs the backup and restore commands through DatabaseBackup and DatabaseRestore, taking the
 * server variant when run.server() gives a server and the file variant otherwise. The archive
 * password is read through the backup settings of run.start.databaseFile. Restore takes its
 * archive path from the first word after the command.
 */
#include "cli/BackupCommands.h"

#include "cli/CliCommand.h"
#include "cli/CopyProgress.h"
#include "db/BackupSettings.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseRestore.h"

#include <QDir>
#include <cstdio>

namespace BackupCommands
{
namespace
{
void printPath(const QString &path)
{
    // Native separators and UTF-8 on standard output, one line per archive path.
    std::printf("%s\n", QDir::toNativeSeparators(path).toUtf8().constData());
}

// The server's tables are replaced, with no copy kept: only on request.
bool restoreIntoServer(CliRun &run, const ServerUrl &server)
{
    // Without --yes only the error is shown; its caption also makes the run end with a failure
    // status.
    if (!run.hasOption(QStringLiteral("yes"))) {
        run.prompts.message(QStringLiteral("Ошибка"),
                            QStringLiteral("Восстановление заменит все данные программы на сервере %1 данными "
                                           "архива; прежние данные не сохраняются.\nЧтобы подтвердить, добавьте --yes")
                                .arg(server.shown()));
        return false;
    }
    // Even for a server this is the local settings file, from which the archive password is read.
    const QString settings = run.start.databaseFile;
    CopyProgress progress(run.log);
    progress.printCounts(DatabaseRestore::restore(run.arguments.value(0), server, settings,
                                                  BackupSettings::archivePassword(settings), progress.callback()));
    return true;
}
} // namespace

bool backup(CliRun &run)
{
    if (const std::optional<ServerUrl> server = run.server())
        printPath(DatabaseBackup::backUp(*server, run.start.databaseFile, run.start.startFolder, run.start.started));
    else
        printPath(DatabaseBackup::backUp(run.start.databaseFile, run.start.startFolder, run.start.started));
    return true;
}

bool restore(CliRun &run)
{
    if (const std::optional<ServerUrl> server = run.server())
        return restoreIntoServer(run, *server);
    const QString database = run.start.databaseFile;
    const DatabaseRestore::Result result =
        DatabaseRestore::restore(run.arguments.value(0), database, BackupSettings::archivePassword(database));
    // Each path is logged only when the restore kept that file.
    if (!result.keptFile.isEmpty())
        run.log.append(QStringLiteral("Заменённая база данных сохранена: ") +
                       QDir::toNativeSeparators(result.keptFile));
    if (!result.olderKeptFile.isEmpty())
        run.log.append(QStringLiteral("Прежняя копия сохранена: ") + QDir::toNativeSeparators(result.olderKeptFile));
    return true;
}

} // namespace BackupCommands

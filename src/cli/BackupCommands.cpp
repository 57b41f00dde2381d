#include "cli/BackupCommands.h"

#include "cli/CliCommand.h"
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
    std::printf("%s\n", QDir::toNativeSeparators(path).toUtf8().constData());
}
} // namespace

bool backup(CliRun &run)
{
    printPath(DatabaseBackup::backUp(run.start.databaseFile, run.start.startFolder, run.start.started));
    return true;
}

bool restore(CliRun &run)
{
    const QString database = run.start.databaseFile;
    const DatabaseRestore::Result result =
        DatabaseRestore::restore(run.arguments.value(0), database, BackupSettings::archivePassword(database));
    if (!result.keptFile.isEmpty())
        run.log.append(QStringLiteral("Заменённая база данных сохранена: ") +
                       QDir::toNativeSeparators(result.keptFile));
    if (!result.olderKeptFile.isEmpty())
        run.log.append(QStringLiteral("Прежняя копия сохранена: ") + QDir::toNativeSeparators(result.olderKeptFile));
    return true;
}

} // namespace BackupCommands

/*
 * Runs the two kinds of restore: an archive over the database file, and an archive onto a server.
 * Both take the archive password from the backup settings beside the database file.
 * restoreDatabase turns an empty choice into Cancelled and an AppError into a reported Refused.
 * restoreServer passes its errors to the caller, relays the copy's progress and logs the rows
 * copied per table.
 */
#include "db/RestoreCommand.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/CancelToken.h"
#include "core/CommandContext.h"
#include "core/UserPrompts.h"
#include "db/BackupSettings.h"
#include "db/DatabaseRestore.h"
#include "db/ServerUrl.h"

#include <QDir>

namespace RestoreCommand
{

QString chooseArchive(UserPrompts &prompts, const QString &startFolder)
{
    return prompts.openFileName(QStringLiteral("Восстановить БД"),
                                QDir(startFolder).filePath(QStringLiteral("bazes/Arch")),
                                QStringLiteral("Архивы (*.zip)"), QStringLiteral("*.*"));
}

Outcome restoreDatabase(CommandContext &context, const QString &startFolder, const QString &databaseFile)
{
    const QString archive = chooseArchive(context.prompts, startFolder);
    if (archive.isEmpty())
        return Outcome::Cancelled;
    // Only AppError is caught here; any other exception passes to the caller.
    try {
        DatabaseRestore::restore(archive, databaseFile, BackupSettings::archivePassword(databaseFile));
    } catch (const AppError &e) {
        context.prompts.message(QStringLiteral("Ошибка"), e.text());
        return Outcome::Refused;
    }
    return Outcome::Restored;
}

void restoreServer(CommandContext &context, const QString &archive, const ServerUrl &server,
                   const QString &databaseFile, const std::function<void(const QString &text)> &progress)
{
    // The copy calls this with a table's name, the rows copied so far and its total: ("tb_pr",
    // 500, 2000) shows "tb_pr: 500 из 2000". With no cancel token the restore cannot be stopped.
    const auto copying = [&](const QString &table, qint64 copied, qint64 rows) {
        // Thrown inside the copy's transaction, which then rolls back.
        if (context.cancel && context.cancel->isCancelled())
            throw AppError(QStringLiteral("Восстановление остановлено: данные на сервере не изменены"));
        progress(QStringLiteral("%1: %2 из %3").arg(table).arg(copied).arg(rows));
    };
    const QList<DatabaseCopy::Copied> copied =
        DatabaseRestore::restore(archive, server, databaseFile, BackupSettings::archivePassword(databaseFile), copying);
    // Each table becomes "<name> <rows>", joined with commas, such as "tb_z 12, tb_pr 3400". The
    // log line is written only after restore returns, so a failed restore logs nothing.
    QStringList counts;
    for (const DatabaseCopy::Copied &table : copied)
        counts.append(QStringLiteral("%1 %2").arg(table.table).arg(table.rows));
    context.log.append(QStringLiteral("База данных на сервере %1 восстановлена из архива %2: %3")
                           .arg(server.shown(), archive, counts.join(QStringLiteral(", "))));
}

} // namespace RestoreCommand

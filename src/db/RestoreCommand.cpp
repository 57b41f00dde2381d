#include "db/RestoreCommand.h"

#include "core/AppError.h"
#include "core/Session.h"
#include "db/BackupSettings.h"
#include "db/DatabaseRestore.h"

#include <QDir>

namespace RestoreCommand
{

Outcome restoreDatabase(CommandContext &context, const QString &databaseFile)
{
    const QDir start(context.session.StartDir);
    const QString archive =
        context.prompts.openFileName(QStringLiteral("Восстановить БД"), start.filePath(QStringLiteral("bazes/Arch")),
                                     QStringLiteral("Архивы (*.zip)"), QStringLiteral("*.*"));
    if (archive.isEmpty())
        return Outcome::Cancelled;
    try {
        DatabaseRestore::restore(archive, databaseFile, BackupSettings::archivePassword(databaseFile));
    } catch (const AppError &e) {
        context.prompts.message(QStringLiteral("Ошибка"), e.text());
        return Outcome::Refused;
    }
    return Outcome::Restored;
}

} // namespace RestoreCommand

#include "db/RestoreCommand.h"

#include "core/AppError.h"
#include "core/CommandContext.h"
#include "core/UserPrompts.h"
#include "db/BackupSettings.h"
#include "db/DatabaseRestore.h"

#include <QDir>

namespace RestoreCommand
{

Outcome restoreDatabase(CommandContext &context, const QString &startFolder, const QString &databaseFile)
{
    const QDir start(startFolder);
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

#include "app/main/StartUp.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/Formats.h"
#include "core/UserPrompts.h"
#include "db/Database.h"

namespace StartUp
{

std::optional<DatabaseBackup::StartPlan> run(CommandContext context, const StartInfo &start)
{
    context.log.append(QStringLiteral("запуск программы"));
    // Still the user's own formats at this point.
    context.log.append(Formats::shortDateText(start.started.date()) + QStringLiteral("  ") +
                       Formats::longTimeText(start.started.time()));
    try {
        // At the very first start there is no database yet: make it, then archive it.
        auto create = [](const QString &path) {
            Database database;
            database.open(path);
            database.close();
        };
        const DatabaseBackup::StartPlan plan =
            DatabaseBackup::planStart(start.databaseFile, start.startFolder, start.started, create);
        Formats::applyRunningFormats();
        return plan;
    } catch (const AppError &e) {
        context.prompts.message(QStringLiteral("Ошибка"), e.text());
        return std::nullopt;
    }
}

} // namespace StartUp

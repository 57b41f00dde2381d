#include "app/main/StartUp.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"

namespace StartUp
{

bool run(CommandContext context, const QString &startDir, const QString &databaseFile)
{
    Session &session = context.session;
    session.BaseUrl.clear();
    context.log.append(QStringLiteral("запуск программы"));
    session.StampTime = QDateTime::currentDateTime();
    // Still the user's own formats at this point.
    context.log.append(Formats::shortDateText(session.StampTime.date()) + QStringLiteral("  ") +
                       Formats::longTimeText(session.StampTime.time()));
    session.StartDir = startDir;
    session.StampTime = QDateTime::currentDateTime();
    try {
        // At the very first start there is no database yet: make it, then archive it.
        auto create = [](const QString &path) {
            Database database;
            database.open(path);
            database.close();
        };
        DatabaseBackup::backUp(databaseFile, startDir, session.StampTime, create);
    } catch (const AppError &e) {
        context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), e.text());
        return false;
    }
    Formats::applyRunningFormats();
    return true;
}

} // namespace StartUp

/*
 * Chooses the database of a run and prepares the start before the window exists. main passes the
 * result of databaseOption to chosenDatabase, then hands that location to run. run logs the start
 * moment in the user's own formats and switches to the running formats on every path that returns
 * without an error. Only a database file gets an archive plan; a server location or a failed
 * choice yields none.
 */
#include "app/main/StartUp.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/Formats.h"
#include "core/UserPrompts.h"
#include "db/Database.h"
#include "db/DatabaseSettings.h"

#include <QFileInfo>

namespace StartUp
{

QString databaseOption(const QStringList &arguments)
{
    const QString option = QStringLiteral("--db");
    // Index 0 is skipped as the program's path, and the first match wins. "--db=/x.db" gives
    // "/x.db" by cutting the five characters of "--db=". A bare "--db" as the last argument gives
    // an empty string.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option)
            return arguments.value(i + 1);
        if (arguments[i].startsWith(option + u'='))
            return arguments[i].mid(option.size() + 1);
    }
    return {};
}

DatabaseLocation chosenDatabase(const StartInfo &start, const QString &dbOption)
{
    if (const std::optional<ServerUrl> server = DatabaseSettings::chosenServer(dbOption, start.databaseFile))
        return DatabaseLocation(*server);
    // Anything else is a database file, as for the command line.
    return DatabaseLocation(dbOption.isEmpty() ? start.databaseFile : QFileInfo(dbOption).absoluteFilePath());
}

std::optional<DatabaseBackup::StartPlan> run(CommandContext context, const StartInfo &start,
                                             const std::optional<DatabaseLocation> &database)
{
    context.log.append(QStringLiteral("запуск программы"));
    // Still the user's own formats at this point.
    context.log.append(Formats::shortDateText(start.started.date()) + QStringLiteral("  ") +
                       Formats::longTimeText(start.started.time()));
    if (!database || database->server) {
        if (database)
            context.log.append(DatabaseBackup::startArchiveOffNote(database->server));
        Formats::applyRunningFormats();
        return std::nullopt;
    }
    try {
        // At the very first start there is no database yet: make it, then archive it.
        auto create = [](const QString &path) {
            Database database;
            database.open(path);
            database.close();
        };
        const DatabaseBackup::StartPlan plan =
            DatabaseBackup::planStart(database->file, start.startFolder, start.started, create);
        // On AppError the formats are left unswitched and no plan is returned, so the program goes
        // on without a start archive.
        Formats::applyRunningFormats();
        return plan;
    } catch (const AppError &e) {
        context.prompts.message(QStringLiteral("Ошибка"), e.text());
        return std::nullopt;
    }
}

} // namespace StartUp

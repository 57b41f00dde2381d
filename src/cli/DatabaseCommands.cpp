/*
 * Turns --from and --to into database locations (a server URL or a file path) and copies every
 * table between them, logging progress and printing per-table counts. A target that already holds
 * rows is refused unless --replace is given, and the refusal becomes a message and a false result.
 */
#include "cli/DatabaseCommands.h"

#include "cli/CliCommand.h"
#include "cli/CopyProgress.h"
#include "db/DatabaseCopy.h"
#include "db/DatabaseLocation.h"

namespace DatabaseCommands
{
namespace
{
DatabaseLocation locationOf(const QString &text)
{
    // Text that ServerUrl recognises becomes a server location; any other text is taken as a file
    // path.
    if (ServerUrl::isServerUrl(text))
        return DatabaseLocation(ServerUrl::parse(text));
    return DatabaseLocation(text);
}
} // namespace

bool copy(CliRun &run)
{
    const DatabaseLocation from = locationOf(run.option(QStringLiteral("from")));
    const DatabaseLocation to = locationOf(run.option(QStringLiteral("to")));
    const auto target =
        run.hasOption(QStringLiteral("replace")) ? DatabaseCopy::Target::Replace : DatabaseCopy::Target::MustBeEmpty;
    CopyProgress progress(run.log);
    try {
        // The counts are printed only when the copy returns. Only TargetNotEmpty is caught here,
        // so any other exception leaves this function.
        progress.printCounts(DatabaseCopy::copy(from, to, target, progress.callback()));
    } catch (const DatabaseCopy::TargetNotEmpty &e) {
        run.prompts.message(QStringLiteral("Ошибка"),
                            e.text() + QStringLiteral("\nЧтобы заменить их, добавьте --replace"));
        return false;
    }
    return true;
}

} // namespace DatabaseCommands

/*
 * Lists, adds and removes entries in the register list stored in the database. The checks and
 * messages for add and remove are handed to RegisterList, which reports through the run's prompts.
 */
#include "cli/RegistersCommands.h"

#include "cli/CliCommand.h"
#include "db/repositories/RegisterList.h"

#include <cstdio>

namespace RegistersCommands
{

// Serial number and address, tab-separated; the password is never printed.
bool list(CliRun &run)
{
    Database *database = run.database();
    if (!database)
        return false;
    // One line per row, in the order the repository returns them. An empty list prints nothing and
    // still succeeds.
    for (const RegisterRow &row : RegisterRepository(*database).all()) {
        const QString line = row.zn + QLatin1Char('\t') + row.ip;
        std::printf("%s\n", line.toUtf8().constData());
    }
    return true;
}

bool add(CliRun &run)
{
    Database *database = run.database();
    if (!database)
        return false;
    RegisterRepository registers(*database);
    CommandContext context = run.context();
    // The command's result is exactly what RegisterList::add returns; a refused entry shows its
    // reason through the context's prompts.
    return RegisterList::add(registers, context, run.option(QStringLiteral("zn")), run.option(QStringLiteral("ip")),
                             run.option(QStringLiteral("password")));
}

bool remove(CliRun &run)
{
    Database *database = run.database();
    if (!database)
        return false;
    RegisterRepository registers(*database);
    CommandContext context = run.context();
    // Likewise, remove's result and any refusal message come from RegisterList::remove.
    return RegisterList::remove(registers, context, run.option(QStringLiteral("zn")));
}

} // namespace RegistersCommands

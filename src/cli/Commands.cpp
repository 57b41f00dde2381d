#include "cli/CliCommand.h"
#include "cli/RegistersCommands.h"

// One line per command; each command lives in a file of its own.
const QList<CliCommand> &cliCommands()
{
    static const QList<CliCommand> table = {
        {{"registers", "list"}, {}, QStringLiteral("registers list"), &RegistersCommands::list},
        {{"registers", "add"},
         {"zn", "ip", "password"},
         QStringLiteral("registers add --zn Z --ip ADDR --password P"),
         &RegistersCommands::add},
        {{"registers", "remove"}, {"zn"}, QStringLiteral("registers remove --zn Z"), &RegistersCommands::remove},
    };
    return table;
}

const QStringList &globalOptions()
{
    static const QStringList names = {QStringLiteral("db"), QStringLiteral("zn"), QStringLiteral("ip"),
                                      QStringLiteral("password")};
    return names;
}

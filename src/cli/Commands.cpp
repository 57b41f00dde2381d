#include "cli/BackupCommands.h"
#include "cli/CliCommand.h"
#include "cli/GoodsCommands.h"
#include "cli/JournalCommands.h"
#include "cli/JournalExportCommand.h"
#include "cli/RegisterCommands.h"
#include "cli/RegistersCommands.h"
#include "cli/ReportCliCommands.h"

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
        {{"check"},
         {},
         QStringLiteral("check (--zn Z | --zn A,B,C | --all | --ip ADDR --password P)"),
         &RegisterCommands::check,
         {"all"}},
        {{"register"},
         {},
         QStringLiteral("register (--zn Z | --ip ADDR --password P)"),
         &RegisterCommands::registerComputer},
        {{"unregister"},
         {},
         QStringLiteral("unregister (--zn Z | --ip ADDR --password P)"),
         &RegisterCommands::unregisterComputer},
        {{"header"}, {"zn"}, QStringLiteral("header --zn Z"), &RegisterCommands::header},
        {{"goods", "clear"},
         {},
         QStringLiteral("goods clear (--zn Z | --ip ADDR --password P)"),
         &RegisterCommands::clearGoods},
        {{"goods", "read"},
         {"out"},
         QStringLiteral("goods read --out FILE.csv|FILE.xlsx (--zn Z | --ip ADDR --password P)"),
         &GoodsCommands::read},
        {{"goods", "write"},
         {"in"},
         QStringLiteral("goods write --in FILE.csv|FILE.xlsx|FILE.xls [--batch N] "
                        "(--zn Z | --zn A,B,C | --all | --ip ADDR --password P)"),
         &GoodsCommands::write,
         {"batch", "all"}},
        {{"journal", "update"},
         {},
         QStringLiteral("journal update (--zn Z [--from-z N] | --zn A,B,C | --all [--jobs N])"),
         &JournalCommands::update,
         {"from-z", "all", "jobs"}},
        {{"journal", "export"},
         {"out"},
         QStringLiteral("journal export (--zn Z | --all) [--from DD-MM-YY] [--to DD-MM-YY] --out FILE.xlsx|FILE.csv"),
         &JournalExportCommand::run,
         {"all", "from", "to"}},
        {{"journal", "delete"}, {"zn"}, QStringLiteral("journal delete --zn Z"), &JournalCommands::remove},
        {{"backup"}, {}, QStringLiteral("backup"), &BackupCommands::backup},
        {{"restore"}, {}, QStringLiteral("restore ARCHIVE"), &BackupCommands::restore, {}, 1},
        {{"report"},
         {"out"},
         QStringLiteral("report TEMPLATE --out FILE.pdf|FILE.rtf|FILE.xlsx [--zn Z] [--from DD-MM-YY] [--to DD-MM-YY] "
                        "[--tax T] [--code-from A --code-to B] [--name TEXT]"),
         &ReportCliCommands::report,
         {"from", "to", "tax", "code-from", "code-to", "name"},
         1,
         true},
    };
    return table;
}

const QStringList &flagOptions()
{
    static const QStringList names = {QStringLiteral("all")};
    return names;
}

const QStringList &globalOptions()
{
    static const QStringList names = {QStringLiteral("db"), QStringLiteral("zn"), QStringLiteral("ip"),
                                      QStringLiteral("password")};
    return names;
}

/*
 * Defines, once and on first use, the table of every command-line command and the lists of global
 * and flag options. Each entry gives the command's words, the options it requires besides the
 * global ones, its usage line and its function. It may then add the further options it takes, how
 * many words follow its own and whether it draws.
 */
#include "cli/BackupCommands.h"
#include "cli/CliCommand.h"
#include "cli/DatabaseCommands.h"
#include "cli/GoodsCommands.h"
#include "cli/JournalCommands.h"
#include "cli/JournalExportCommand.h"
#include "cli/RegisterCommands.h"
#include "cli/RegistersCommands.h"
#include "cli/ReportCliCommands.h"

using namespace Qt::StringLiterals;

// One line per command; each command lives in a file of its own.
const QList<CliCommand> &cliCommands()
{
    // Only restore and report take one word after their own, the archive or the template, and only
    // report draws. The same names change meaning by command: from and to are required database
    // files or servers for db copy but optional dates for goods history, journal export and
    // report. Commands offering --zn or --ip require neither here, since both are global.
    static const QList<CliCommand> table = {
        {{u"registers"_s, u"list"_s}, {}, QStringLiteral("registers list"), &RegistersCommands::list},
        {{u"registers"_s, u"add"_s},
         {u"zn"_s, u"ip"_s, u"password"_s},
         QStringLiteral("registers add --zn Z --ip ADDR --password P"),
         &RegistersCommands::add},
        {{u"registers"_s, u"remove"_s},
         {u"zn"_s},
         QStringLiteral("registers remove --zn Z"),
         &RegistersCommands::remove},
        {{u"check"_s},
         {},
         QStringLiteral("check (--zn Z | --zn A,B,C | --all | --ip ADDR --password P)"),
         &RegisterCommands::check,
         {u"all"_s}},
        {{u"register"_s},
         {},
         QStringLiteral("register (--zn Z | --ip ADDR --password P)"),
         &RegisterCommands::registerComputer},
        {{u"unregister"_s},
         {},
         QStringLiteral("unregister (--zn Z | --ip ADDR --password P)"),
         &RegisterCommands::unregisterComputer},
        {{u"header"_s}, {u"zn"_s}, QStringLiteral("header --zn Z"), &RegisterCommands::header},
        {{u"goods"_s, u"clear"_s},
         {},
         QStringLiteral("goods clear (--zn Z | --ip ADDR --password P)"),
         &RegisterCommands::clearGoods},
        {{u"goods"_s, u"read"_s},
         {u"out"_s},
         QStringLiteral("goods read --out FILE.csv|FILE.xlsx (--zn Z | --ip ADDR --password P)"),
         &GoodsCommands::read},
        {{u"goods"_s, u"write"_s},
         {u"in"_s},
         QStringLiteral("goods write --in FILE.csv|FILE.xlsx|FILE.xls [--batch N] [--changed] "
                        "(--zn Z | --zn A,B,C | --all | --ip ADDR --password P)"),
         &GoodsCommands::write,
         {u"batch"_s, u"all"_s, u"changed"_s}},
        {{u"goods"_s, u"diff"_s},
         {u"in"_s},
         QStringLiteral("goods diff --in FILE.csv|FILE.xlsx|FILE.xls (--zn Z | --ip ADDR --password P)"),
         &GoodsCommands::diff},
        {{u"goods"_s, u"history"_s},
         {u"zn"_s},
         QStringLiteral("goods history --zn Z [--from DD-MM-YY] [--to DD-MM-YY] [--out FILE.csv|FILE.xlsx]"),
         &GoodsCommands::history,
         {u"from"_s, u"to"_s, u"out"_s}},
        {{u"journal"_s, u"update"_s},
         {},
         QStringLiteral("journal update (--zn Z [--from-z N] | --zn A,B,C | --all [--jobs N])"),
         &JournalCommands::update,
         {u"from-z"_s, u"all"_s, u"jobs"_s}},
        {{u"journal"_s, u"export"_s},
         {u"out"_s},
         QStringLiteral("journal export (--zn Z | --all) [--from DD-MM-YY] [--to DD-MM-YY] --out FILE.xlsx|FILE.csv"),
         &JournalExportCommand::run,
         {u"all"_s, u"from"_s, u"to"_s}},
        {{u"journal"_s, u"delete"_s}, {u"zn"_s}, QStringLiteral("journal delete --zn Z"), &JournalCommands::remove},
        {{u"backup"_s}, {}, QStringLiteral("backup"), &BackupCommands::backup},
        {{u"restore"_s}, {}, QStringLiteral("restore ARCHIVE [--yes]"), &BackupCommands::restore, {u"yes"_s}, 1},
        {{u"db"_s, u"copy"_s},
         {u"from"_s, u"to"_s},
         QStringLiteral("db copy --from FILE|postgresql://… --to FILE|postgresql://… [--replace]"),
         &DatabaseCommands::copy,
         {u"replace"_s}},
        {{u"report"_s},
         {u"out"_s},
         QStringLiteral("report TEMPLATE --out FILE.pdf|FILE.rtf|FILE.xlsx [--zn Z] [--from DD-MM-YY] [--to DD-MM-YY] "
                        "[--tax T] [--code-from A --code-to B] [--name TEXT]"),
         &ReportCliCommands::report,
         {u"from"_s, u"to"_s, u"tax"_s, u"code-from"_s, u"code-to"_s, u"name"_s},
         1,
         true},
    };
    return table;
}

const QStringList &flagOptions()
{
    // Each of these also appears in some command's optional list: all for check, goods write,
    // journal update and journal export; changed for goods write; replace for db copy; yes for
    // restore.
    static const QStringList names = {QStringLiteral("all"), QStringLiteral("changed"), QStringLiteral("replace"),
                                      QStringLiteral("yes")};
    return names;
}

const QStringList &globalOptions()
{
    // Every command accepts these, yet an entry may still require one, as header does with zn and
    // registers add with all three of zn, ip and password.
    static const QStringList names = {QStringLiteral("db"), QStringLiteral("zn"), QStringLiteral("ip"),
                                      QStringLiteral("password")};
    return names;
}

#pragma once

#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/RecordingPrompts.h"
#include "core/StartInfo.h"
#include "db/ServerUrl.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Database;
struct RegisterTarget;

// What a command of orneta-cli gets: its options, the log and prompts that
// the command line prints, and the database connection, opened on demand.
class CliRun
{
public:
    CliRun(const QMap<QString, QString> &options, const QStringList &arguments);
    ~CliRun();

    QString option(const QString &name) const { return options.value(name); }
    bool hasOption(const QString &name) const { return options.contains(name); }
    QString option(const QString &name, const QString &otherwise) const { return options.value(name, otherwise); }
    // The database of --db (a file or a server; by default the server of the
    // setting [database] url, else the file beside the executable), opened on
    // the first call; null when it failed (the failure message was shown).
    Database *database();
    // The server of --db or of the setting, none for a file. Throws AppError
    // when either is no server URL.
    std::optional<ServerUrl> server() const;
    CommandContext context() { return {log, prompts}; }
    // The register of --ip and --password, else the register list's row of --zn.
    // False when neither is given or --zn is not listed (the refusal was shown).
    bool registerTarget(RegisterTarget *target);
    // The register list's row of --zn; false when it is not listed (the refusal
    // was shown).
    bool listedRegister(RegisterTarget *target);
    // A date option as DD-MM-YY (years of this century); `otherwise` when it is
    // not given. False when it is no such date (the refusal was shown).
    bool dateOption(const QString &name, const QDate &otherwise, QDate *date);
    // Whether an error message has been shown: the run then ends with a failure status.
    bool failed() const;

    QMap<QString, QString> options;
    QStringList arguments; // the words after the command's own
    ActivityLog log;
    RecordingPrompts prompts;
    // The folder the run started from (archives, templates) and its database.
    StartInfo start;

private:
    // The file of --db, else the one beside the executable.
    QString databasePath() const;

    std::unique_ptr<Database> m_database;
    bool m_triedDatabase = false;
};

// One command: the words that name it, the options it requires besides the
// global ones, a usage line and the function that runs it; then the options it
// may take, how many words follow its own (a file, a template) and whether it
// draws (reports need fonts). A command returns false when it cannot go on; the
// exit status comes from the messages shown.
struct CliCommand {
    QStringList words;
    QStringList options;
    QString usage;
    bool (*run)(CliRun &run);
    QStringList optional = {};
    int arguments = 0;
    bool draws = false;
};

// Every command of orneta-cli (Commands.cpp).
const QList<CliCommand> &cliCommands();
// Options every command accepts.
const QStringList &globalOptions();
// Options that take no value (--all, --changed, --replace, --yes).
const QStringList &flagOptions();

#pragma once

#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "core/Session.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class TForm2;

// What a command of orneta-cli gets: its options, the log and prompts that
// the command line prints, and the data module opened on demand.
class CliRun
{
public:
    explicit CliRun(const QMap<QString, QString> &options);
    ~CliRun();

    QString option(const QString &name) const { return options.value(name); }
    bool hasOption(const QString &name) const { return options.contains(name); }
    // The database of --db (default: beside the executable), opened on the first
    // call; null when it failed (the failure message was shown).
    TForm2 *data();
    CommandContext context() { return {log, prompts, session}; }

    QMap<QString, QString> options;
    ActivityLog log;
    RecordingPrompts prompts;
    Session session;

private:
    std::unique_ptr<TForm2> m_data;
    bool m_tried = false;
};

// One command: the words that name it, the options it takes besides the global
// ones, a usage line and the function that runs it. A command returns false when
// it cannot go on; the exit status comes from the messages shown.
struct CliCommand {
    QStringList words;
    QStringList options;
    QString usage;
    bool (*run)(CliRun &run);
};

// Every command of orneta-cli (Commands.cpp).
const QList<CliCommand> &cliCommands();
// Options every command accepts.
const QStringList &globalOptions();

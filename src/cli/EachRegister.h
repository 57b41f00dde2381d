#pragma once

#include "core/CommandContext.h"
#include "register/RegisterTarget.h"

#include <QList>
#include <QString>
#include <functional>

class CliRun;
struct RegisterPanel;

// A command run over several registers in turn: each with a log and prompts of
// its own, so one register's failure neither stops nor colours the
// others. One summary line per register: its serial number, a tab and what the
// command returned, or "ошибка: " and the first error it showed.
namespace EachRegister
{

// The registers named by --all (every listed one, in list order) or by --zn
// A,B,C; false when none or an unlisted one is named (the refusal was shown).
bool chosen(CliRun &run, QList<RegisterTarget> *targets);
// Whether the command names several registers: --all, or commas in --zn.
bool isMany(const CliRun &run);

// Runs `command` for every register; after the lines, a failure of any one
// becomes the run's error (exit status 1).
using Command = std::function<QString(CommandContext &context, const RegisterTarget &target)>;
void run(CliRun &run, const QList<RegisterTarget> &targets, const Command &command);

// The summary line of one register, and the run's error when `failed` of
// `total` registers failed (none: nothing).
void printLine(const QString &zn, const QString &text);
void reportFailures(CliRun &run, int failed, int total);

} // namespace EachRegister

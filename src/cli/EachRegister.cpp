/*
 * Helpers for commands that run over several registers. chosen resolves --all or --zn A,B,C
 * against the stored register list. run calls the command once per register, each time with a
 * fresh log and prompts, and counts the registers whose prompts recorded an error. printLine
 * writes the line for one register, and reportFailures turns the failure count into one final
 * error message.
 */
#include "cli/EachRegister.h"

#include "cli/CliCommand.h"
#include "db/repositories/RegisterRepository.h"

#include <algorithm>
#include <cstdio>

namespace EachRegister
{
namespace
{
const QString ErrorCaption = QStringLiteral("Ошибка");
} // namespace

void printLine(const QString &zn, const QString &text)
{
    // Line breaks inside the text become blanks, so each register keeps to one output line that a
    // script can split on the tab.
    QString line = zn + QLatin1Char('\t') + text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\n", line.toUtf8().constData());
    // The output is flushed per line, so a program reading the pipe sees each register's line as
    // soon as it finishes.
    std::fflush(stdout);
}

void reportFailures(CliRun &run, int failed, int total)
{
    if (failed > 0)
        run.prompts.message(ErrorCaption, QStringLiteral("Не выполнено на %1 РРО из %2").arg(failed).arg(total));
}

bool isMany(const CliRun &run)
{
    return run.hasOption(QStringLiteral("all")) || run.option(QStringLiteral("zn")).contains(QLatin1Char(','));
}

bool chosen(CliRun &run, QList<RegisterTarget> *targets)
{
    Database *database = run.database();
    if (!database)
        return false;
    QStringList wanted;
    // With --all, or with an empty --zn, wanted stays empty and every listed register is taken.
    // Empty parts such as "A,,B" are dropped.
    if (!run.hasOption(QStringLiteral("all")))
        for (const QString &zn : run.option(QStringLiteral("zn")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            wanted << zn.trimmed();
    QList<RegisterTarget> listed;
    for (const RegisterRow &row : RegisterRepository(*database).all())
        listed.append({row.zn, row.ip, row.pass});
    if (wanted.isEmpty()) {
        *targets = listed;
    } else {
        // Targets follow the order given in --zn, and a name given twice is added twice. The first
        // unlisted name stops the choice, even if earlier names were already appended.
        for (const QString &zn : wanted) {
            const auto found = std::find_if(listed.cbegin(), listed.cend(),
                                            [&zn](const RegisterTarget &target) { return target.zn == zn; });
            if (found == listed.cend()) {
                run.prompts.message(ErrorCaption, QStringLiteral("РРО %1 нет в списке").arg(zn));
                return false;
            }
            targets->append(*found);
        }
    }
    // Reached with an empty result only when the database lists no registers at all.
    if (targets->isEmpty()) {
        run.prompts.message(ErrorCaption, QStringLiteral("Список РРО пуст"));
        return false;
    }
    return true;
}

void run(CliRun &run, const QList<RegisterTarget> &targets, const Command &command)
{
    int failed = 0;
    for (const RegisterTarget &target : targets) {
        // A fresh log and prompts per register, so an error shown for one register is not counted
        // against the next.
        ActivityLog log;
        RecordingPrompts prompts;
        CommandContext context{log, prompts};
        const QString result = command(context, target);
        // A register counts as failed only when its prompts recorded an error. An empty returned
        // text alone is not a failure.
        const QString error = prompts.firstError();
        if (!error.isEmpty())
            ++failed;
        printLine(target.zn, error.isEmpty() ? result : QStringLiteral("ошибка: ") + error);
    }
    reportFailures(run, failed, int(targets.size()));
}

} // namespace EachRegister

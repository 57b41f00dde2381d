/*
 * Runs the journal download from the command line and deletes a register's stored journal. For one
 * listed register it uses a JournalJob; for several it uses JournalUpdateAll with a bounded number
 * of parallel jobs. The single-register path prints progress only to a terminal and maps the job's
 * outcome onto the command's result. The multi-register path prints one summary line per register
 * and ends with the failure count.
 */
#include "cli/JournalCommands.h"

#include "cli/CliCommand.h"
#include "cli/EachRegister.h"
#include "db/Database.h"
#include "db/repositories/JournalRepository.h"
#include "journal/JournalJob.h"
#include "journal/JournalUpdateAll.h"
#include "register/RegisterTarget.h"

#include <cstdio>
#include <unistd.h>

namespace JournalCommands
{

namespace {
bool updateMany(CliRun &run)
{
    QList<RegisterTarget> targets;
    if (!EachRegister::chosen(run, &targets))
        return false;
    bool ok = false;
    // --jobs defaults to JournalUpdateAll::DefaultJobs. Text that is not a number, or a number
    // outside 1 to 64 (for example "--jobs 0" or "--jobs x"), is refused before any register is
    // contacted.
    const int jobs = run.option(QStringLiteral("jobs"), QString::number(JournalUpdateAll::DefaultJobs)).toInt(&ok);
    if (!ok || jobs < 1 || jobs > 64) {
        run.prompts.message(QStringLiteral("Ошибка"),
                            QStringLiteral("--jobs %1: нужно число от 1 до 64").arg(run.option(QStringLiteral("jobs"))));
        return false;
    }
    // A local const flag that is never set, so every register runs to its end.
    const std::atomic_bool stop{false};
    const QList<JournalUpdate::Result> results = JournalUpdateAll::run(run.database()->location(), targets, jobs, stop);
    int failed = 0;
    // Results are read by the same index as targets, so line i pairs register i with result i.
    for (int i = 0; i < targets.size(); ++i) {
        const JournalUpdate::Result &r = results.at(i);
        failed += r.failed ? 1 : 0;
        QString text;
        if (r.failed)
            text = QStringLiteral("ошибка: ") + r.error;
        else if (r.busy) // a register another run is reading is that run's: no failure here
            text = r.error;
        else
            text = QStringLiteral("Z-отчётов: %1, документов: %2, строк: %3, %4 с")
                       .arg(r.zReports)
                       .arg(r.documents)
                       .arg(r.lines)
                       .arg(r.seconds, 0, 'f', 1);
        EachRegister::printLine(targets.at(i).zn, text);
    }
    EachRegister::reportFailures(run, failed, int(targets.size()));
    // Busy registers are not counted as failures, so the command succeeds when every other
    // register succeeded.
    return failed == 0;
}
} // namespace

bool update(CliRun &run)
{
    // Several registers go to the parallel path; a single --zn continues below.
    if (EachRegister::isMany(run))
        return updateMany(run);
    // Without --zn there is no register to look up, so the run stops before any connection is
    // made.
    if (!run.hasOption(QStringLiteral("zn"))) {
        run.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Не указан РРО: нужен --zn или --all"));
        return false;
    }
    RegisterTarget target;
    if (!run.listedRegister(&target))
        return false;
    JournalJob job(run.context(), *run.database());
    // --from-z replaces the job's own starting number; without it, the job keeps the value it
    // already holds.
    job.startingNumber = run.option(QStringLiteral("from-z"), job.startingNumber);
    // The progress is for a person watching; output taken by a program keeps to the log lines.
    if (isatty(STDOUT_FILENO))
        QObject::connect(&job, &JournalJob::progressChanged, &job, [](qint64 n, qint64 m, qint64 documents) {
            std::printf("%s\n", JournalJob::progressText(n, m, documents).toUtf8().constData());
            std::fflush(stdout);
        });
    job.runAndWait(target);
    // The window ends these two quietly; here the run must not look successful.
    const JournalUpdate::Outcome outcome = job.outcome();
    // The !run.failed() guard avoids a second message when the job already showed an error of its
    // own.
    if ((outcome == JournalUpdate::SerialMismatch || outcome == JournalUpdate::EmptyAnswer) && !run.failed())
        run.prompts.message(QStringLiteral("Ошибка"), job.result().error);
    // NoData and Busy count as success: there was nothing to download, or another run is reading
    // that register.
    return outcome == JournalUpdate::Completed || outcome == JournalUpdate::NoData || outcome == JournalUpdate::Busy;
}

bool remove(CliRun &run)
{
    RegisterTarget target;
    if (!run.listedRegister(&target))
        return false;
    // Only the stored journal is deleted; the register itself is not contacted.
    JournalRepository(*run.database()).deleteRegisterJournal(target.zn);
    return true;
}

} // namespace JournalCommands

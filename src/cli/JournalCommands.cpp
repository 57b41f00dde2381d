#include "cli/JournalCommands.h"

#include "cli/CliCommand.h"
#include "db/TForm2.h"
#include "journal/JournalDeletion.h"
#include "journal/JournalJob.h"
#include "register/RegisterTarget.h"

#include <cstdio>
#include <unistd.h>

namespace JournalCommands
{

bool update(CliRun &run)
{
    RegisterTarget target;
    if (!run.listedRegister(&target))
        return false;
    JournalJob job(run.context(), *run.data());
    job.startingNumber = run.option(QStringLiteral("from-z"), job.startingNumber);
    // The progress is for a person watching; output taken by a program keeps to the log lines.
    if (isatty(STDOUT_FILENO))
        QObject::connect(&job, &JournalJob::progressChanged, &job, [](qint64 n, qint64 m, qint64 documents) {
            std::printf("%s\n", JournalJob::progressText(n, m, documents).toUtf8().constData());
            std::fflush(stdout);
        });
    job.runAndWait();
    // The window ends these two quietly; here the run must not look successful.
    QString unfinished;
    if (job.outcome() == JournalJob::SerialMismatch)
        unfinished =
            QStringLiteral("РРО по адресу %1 не отвечает как РРО %2: журнал не обновлён").arg(target.ip, target.zn);
    else if (job.outcome() == JournalJob::EmptyAnswer)
        unfinished = QStringLiteral("РРО прислал пустой ответ: журнал обновлён не полностью");
    if (!unfinished.isEmpty() && !run.failed())
        run.prompts.message(QStringLiteral("Ошибка"), unfinished);
    return job.outcome() == JournalJob::Completed || job.outcome() == JournalJob::NoData;
}

bool remove(CliRun &run)
{
    RegisterTarget target;
    if (!run.listedRegister(&target))
        return false;
    JournalDeletion::btn1Click(*run.data());
    return true;
}

} // namespace JournalCommands

#include "cli/JournalCommands.h"

#include "cli/CliCommand.h"
#include "db/TForm2.h"
#include "journal/JournalDeletion.h"
#include "journal/JournalJob.h"
#include "register/RegisterTarget.h"

namespace JournalCommands
{

bool update(CliRun &run)
{
    RegisterTarget target;
    if (!run.listedRegister(&target))
        return false;
    JournalJob job(run.context(), *run.data());
    job.startingNumber = run.option(QStringLiteral("from-z"), job.startingNumber);
    job.runAndWait();
    // The window leaves a register that answers with another serial number
    // alone without a word; here the run must not look successful.
    if (job.outcome() == JournalJob::SerialMismatch && !run.failed()) {
        run.prompts.message(
            QStringLiteral("Ошибка"),
            QStringLiteral("РРО по адресу %1 не отвечает как РРО %2: журнал не обновлён").arg(target.ip, target.zn));
        return false;
    }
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

/*
 * Checks the export options in order, with the cheap checks before the database is opened. It then
 * writes the journal of one register or of all registers for the period into the output file, and
 * logs how many rows were written per table.
 */
#include "cli/JournalExportCommand.h"

#include "cli/CliCommand.h"
#include "db/Database.h"
#include "journal/JournalExport.h"
#include "register/RegisterTarget.h"

namespace JournalExportCommand
{

bool run(CliRun &run)
{
    const QString ErrorCaption = QStringLiteral("Ошибка");
    const QString out = run.option(QStringLiteral("out"));
    // Equal presence means both or neither option was given; exactly one of the two is required.
    if (run.hasOption(QStringLiteral("all")) == run.hasOption(QStringLiteral("zn"))) {
        run.prompts.message(ErrorCaption, QStringLiteral("Нужен --zn или --all (одно из двух)"));
        return false;
    }
    if (JournalExport::formatOf(out) == JournalExport::Format::Unknown) {
        run.prompts.message(ErrorCaption, QStringLiteral("Файл %1: нужен файл .xlsx или .csv").arg(out));
        return false;
    }
    JournalPeriod::Filter filter{run.option(QStringLiteral("zn")).trimmed(), {}, {}};
    if (!run.dateOption(QStringLiteral("from"), {}, &filter.from) ||
        !run.dateOption(QStringLiteral("to"), {}, &filter.to))
        return false;
    // Either end of the period may be open. Only two valid dates are compared, so --from later
    // than --to is refused, while a missing end is not.
    if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to) {
        run.prompts.message(ErrorCaption, QStringLiteral("Период пуст: --from позже --to"));
        return false;
    }
    Database *database = run.database();
    if (!database)
        return false;
    // A misspelt serial number would give empty files that look like a quiet day.
    RegisterTarget listed;
    // The listing check applies only with --zn; --all skips it.
    if (run.hasOption(QStringLiteral("zn")) && !run.listedRegister(&listed))
        return false;
    // Slots 0, 1 and 2 hold the Z reports, documents and goods lines, in the order the log line
    // below prints them.
    JournalExport::Counts counts{};
    QString error;
    if (!JournalExport::write(JournalPeriod(*database, filter), out, &counts, &error)) {
        run.prompts.message(ErrorCaption, error);
        return false;
    }
    run.log.append(QStringLiteral("записано: Z-отчётов %1, документов %2, строк товаров %3")
                       .arg(counts[0])
                       .arg(counts[1])
                       .arg(counts[2]));
    return true;
}

} // namespace JournalExportCommand

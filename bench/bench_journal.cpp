// Journal download figures: a journal of Z reports x documents from the
// simulated register on loopback, the whole "Обновить" job into a fresh
// database file, against a bare curl loop making the same authenticated GET
// requests in the same run. Run by hand: bench_journal [z=365] [docs=300]
#include "BenchSupport.h"
#include "SimulatedRegister.h"
#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/QueryRows.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/RegisterRepository.h"
#include "journal/JournalJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace BenchSupport;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Formats::applyRunningFormats();
    const QString zReports = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("365");
    const QString docs = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("300");
    SimulatedRegister sim;
    if (!sim.start({u"--z-reports"_s, zReports, u"--docs-per-z"_s, docs})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    QTemporaryDir dir;
    ActivityLog log;
    RecordingPrompts prompts;
    Database database;
    database.open(dir.filePath(QStringLiteral("bazess.accdb")));
    const QString zn = QStringLiteral("SM4101000001");
    RegisterRepository(database).add({0, zn, sim.address(), sim.password(), {}});

    JournalJob job(CommandContext{log, prompts}, database);
    // The grids follow the job as on the journal tab: the Z reports read again,
    // and the documents of the first.
    QObject::connect(&job, &JournalJob::zReportsStored, &job,
                     [&] { QueryRows::read(database, JournalQueries::zReports(zn)); });
    QObject::connect(&job, &JournalJob::documentsStored, &job,
                     [&] { QueryRows::read(database, JournalQueries::documents(zn, 1)); });
    QElapsedTimer t;
    t.start();
    job.runAndWait({zn, sim.address(), sim.password()});
    const double jobSeconds = seconds(t);
    // Taken before the curl loop, whose process starts are none of the job's.
    const double jobPeak = peakMegabytes();
    if (job.outcome() != JournalUpdate::Completed) {
        std::fprintf(stderr, "job did not complete: %s\n", qPrintable(prompts.lastMessage()));
        return 1;
    }

    auto count = [&](const char *table) {
        RowQuery q;
        q.sql = QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table));
        return QueryRows::read(database, q).value(0, 0).toLongLong();
    };
    const qint64 rows = count("tb_z") + count("tb_ch") + count("tb_pr");
    int requests = 0;
    const double curlSeconds = curlLoop(sim, sim.requestLog(), QString(), &requests);

    std::printf("journal of %s Z reports x %s documents: %lld rows (tb_z %lld, tb_ch %lld, tb_pr %lld)\n",
                qPrintable(zReports), qPrintable(docs), rows, count("tb_z"), count("tb_ch"), count("tb_pr"));
    std::printf("\"Обновить\" job:      %8.2f s\n", jobSeconds);
    std::printf("curl loop (%d requests): %8.2f s\n", requests, curlSeconds);
    std::printf("ratio job / curl:    %8.2f (target <= 1.5)\n", jobSeconds / curlSeconds);
    std::printf("rows stored per s:   %8.0f\n", double(rows) / jobSeconds);
    std::printf("peak memory:         %8.0f MB (target <= 64)\n", jobPeak);
    return 0;
}

// Journal download figures: a journal of Z reports x documents from the
// simulated register on loopback, the whole "Обновить" job into a fresh
// database file, against a bare curl loop making the same authenticated GET
// requests in the same run. Run by hand: bench_journal [z=365] [docs=300]
#include "SimulatedRegister.h"
#include "core/ActivityLog.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "core/Session.h"
#include "db/TForm2.h"
#include "journal/JournalJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The authenticated GETs of the simulator's log, replayed by the curl program,
// one process per request as the job makes one client per request.
double curlLoop(const SimulatedRegister &sim, const QList<LoggedRequest> &requests, int *count)
{
    QList<QStringList> commands;
    for (const LoggedRequest &r : requests)
        if (!r.header("Authorization").isNull())
            commands << QStringList{"-s", "-o", "/dev/null", "--digest", "-u", "1:" + sim.password(),
                                    sim.baseUrl() + QString::fromLatin1(r.target)};
    *count = int(commands.size());
    QElapsedTimer t;
    t.start();
    for (const QStringList &args : commands) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), args);
        curl.waitForFinished(-1);
    }
    return seconds(t);
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Formats::applyRunningFormats();
    const QString zReports = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("365");
    const QString docs = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("300");
    SimulatedRegister sim;
    if (!sim.start({"--z-reports", zReports, "--docs-per-z", docs})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    QTemporaryDir dir;
    ActivityLog log;
    RecordingPrompts prompts;
    Session session;
    TForm2 data;
    if (!data.openAtStart(dir.filePath(QStringLiteral("bazess.accdb")), prompts)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(prompts.lastMessage()));
        return 1;
    }
    DataSet &registers = *data.qry_zn;
    registers.insert();
    registers.setValue(QStringLiteral("zn"), QStringLiteral("SM4101000001"));
    registers.setValue(QStringLiteral("ip"), sim.address());
    registers.setValue(QStringLiteral("pass"), sim.password());
    registers.post();
    data.setActiveRegister(QStringLiteral("SM4101000001"));

    JournalJob job(CommandContext{log, prompts, session}, data);
    QElapsedTimer t;
    t.start();
    job.runAndWait();
    const double jobSeconds = seconds(t);
    if (job.outcome() != JournalJob::Completed) {
        std::fprintf(stderr, "job did not complete: %s\n", qPrintable(prompts.lastMessage()));
        return 1;
    }

    auto count = [&](const char *table) {
        DataSet q(QStringLiteral("count"), data.con_tb);
        q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)));
        q.open();
        return q.integer(QStringLiteral("n"));
    };
    const qint64 rows = count("tb_z") + count("tb_ch") + count("tb_pr");
    int requests = 0;
    const double curlSeconds = curlLoop(sim, sim.requestLog(), &requests);

    std::printf("journal of %s Z reports x %s documents: %lld rows (tb_z %lld, tb_ch %lld, tb_pr %lld)\n",
                qPrintable(zReports), qPrintable(docs), rows, count("tb_z"), count("tb_ch"), count("tb_pr"));
    std::printf("\"Обновить\" job:      %8.2f s\n", jobSeconds);
    std::printf("curl loop (%d requests): %8.2f s\n", requests, curlSeconds);
    std::printf("ratio job / curl:    %8.2f (target <= 1.5)\n", jobSeconds / curlSeconds);
    std::printf("rows stored per s:   %8.0f\n", double(rows) / jobSeconds);
    std::printf("peak memory:         %8ld MB\n", peakMegabytes());
    return 0;
}

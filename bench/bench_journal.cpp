// Journal download figures: a journal of Z reports x documents from the
// simulated register on loopback, the whole "Обновить" job into a fresh
// database file, against a bare curl loop making the same authenticated GET
// requests in the same run.
// Run by hand: bench_journal [--db postgresql://…] [z=365] [docs=300]
// With --db the same download also goes into a new database on that server
// (the URL's role must be allowed to create databases; scripts/pg-cluster
// start DIR prints such a URL) and the two times are compared; the grids'
// reads that follow the job in the window are then left out of both.
#include "BenchSupport.h"
#include "SimulatedRegister.h"
#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/QueryRows.h"
#include "db/ServerUrl.h"
#include "db/Statement.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/RegisterRepository.h"
#include "journal/JournalJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

using namespace BenchSupport;

namespace
{
const QString Serial = QStringLiteral("SM4101000001");

struct Download {
    bool completed = false;
    double seconds = 0, peakMegabytes = 0;
    qint64 zReports = 0, documents = 0, lines = 0;
    qint64 rows() const { return zReports + documents + lines; }
};

qint64 count(Database &database, const char *table)
{
    Statement rows(database, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    return rows.step() ? rows.integer(0) : 0;
}

// The "Обновить" job of the register into `database`, which holds no journal
// yet; `followGrids`: the journal tab's grids read again as the job stores.
Download download(Database &database, const SimulatedRegister &sim, bool followGrids)
{
    ActivityLog log;
    RecordingPrompts prompts;
    RegisterRepository(database).add({0, Serial, sim.address(), sim.password(), {}});
    JournalJob job(CommandContext{log, prompts}, database);
    if (followGrids) {
        QObject::connect(&job, &JournalJob::zReportsStored, &job,
                         [&] { QueryRows::read(database, JournalQueries::zReports(Serial)); });
        QObject::connect(&job, &JournalJob::documentsStored, &job,
                         [&] { QueryRows::read(database, JournalQueries::documents(Serial, 1)); });
    }
    resetPeakMemory();
    QElapsedTimer t;
    t.start();
    job.runAndWait({Serial, sim.address(), sim.password()});
    Download result;
    result.seconds = seconds(t);
    result.peakMegabytes = peakMegabytes();
    result.completed = job.outcome() == JournalUpdate::Completed;
    if (!result.completed)
        std::fprintf(stderr, "job did not complete: %s\n", qPrintable(prompts.lastMessage()));
    result.zReports = count(database, "tb_z");
    result.documents = count(database, "tb_ch");
    result.lines = count(database, "tb_pr");
    return result;
}

void printRows(const char *into, const Download &run)
{
    std::printf("%s: %lld rows (tb_z %lld, tb_ch %lld, tb_pr %lld)\n", into, run.rows(), run.zReports, run.documents,
                run.lines);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Formats::applyRunningFormats();
    QStringList args = app.arguments().mid(1);
    std::optional<QString> server;
    if (const qsizetype db = args.indexOf(u"--db"_s); db >= 0) {
        if (db + 1 >= args.size() || !ServerUrl::isServerUrl(args[db + 1])) {
            std::fprintf(stderr, "usage: bench_journal [--db postgresql://…] [z=365] [docs=300]\n");
            return 2;
        }
        server = args[db + 1];
        args.remove(db, 2);
    }
    const QString zReports = args.value(0, QStringLiteral("365"));
    const QString docs = args.value(1, QStringLiteral("300"));
    SimulatedRegister sim;
    if (!sim.start({u"--z-reports"_s, zReports, u"--docs-per-z"_s, docs})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    std::printf("journal of %s Z reports x %s documents\n", qPrintable(zReports), qPrintable(docs));
    QTemporaryDir dir;
    Database file;
    file.open(dir.filePath(QStringLiteral("bazess.accdb")));
    const Download intoFile = download(file, sim, !server);
    if (!intoFile.completed)
        return 1;
    printRows("database file", intoFile);

    if (server) {
        std::optional<ScratchServerDatabase> scratch;
        try {
            scratch.emplace(*server, QStringLiteral("bench_journal"));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "no database could be made on the server: %s\n", e.what());
            return 1;
        }
        Database onServer;
        onServer.open(scratch->url());
        const Download intoServer = download(onServer, sim, false);
        if (!intoServer.completed)
            return 1;
        printRows("server", intoServer);
        std::printf("\"Обновить\" job into the file:   %8.2f s\n", intoFile.seconds);
        std::printf("\"Обновить\" job into the server: %8.2f s (%s)\n", intoServer.seconds,
                    qPrintable(scratch->url().shown()));
        std::printf("ratio server / file:            %8.2f (target <= 1.5)\n", intoServer.seconds / intoFile.seconds);
        std::printf("rows stored per s into the server: %8.0f\n", double(intoServer.rows()) / intoServer.seconds);
        std::printf("peak memory (server run):          %8.0f MB\n", intoServer.peakMegabytes);
        return intoServer.rows() == intoFile.rows() ? 0 : 1;
    }

    int requests = 0;
    const double curlSeconds = curlLoop(sim, sim.requestLog(), QString(), &requests);
    std::printf("\"Обновить\" job:      %8.2f s\n", intoFile.seconds);
    std::printf("curl loop (%d requests): %8.2f s\n", requests, curlSeconds);
    std::printf("ratio job / curl:    %8.2f (target <= 1.5)\n", intoFile.seconds / curlSeconds);
    std::printf("rows stored per s:   %8.0f\n", double(intoFile.rows()) / intoFile.seconds);
    std::printf("peak memory:         %8.0f MB (target <= 64)\n", intoFile.peakMegabytes);
    return 0;
}

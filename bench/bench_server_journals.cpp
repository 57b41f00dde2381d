// Several workstations downloading into one database server: simulated
// registers on loopback, each brought into a new database on the server by an
// "orneta-cli journal update --zn Z" process of its own, once one process after
// the other and once all at once, in the same run. Prints both times, their
// ratio and the rows stored by each.
// Run by hand: bench_server_journals --db postgresql://… [registers=4] [z=100] [docs=300]
// (the URL's role must be allowed to create databases; scripts/pg-cluster
// start DIR prints such a URL).
#include "BenchSupport.h"
#include "SimulatedRegister.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{
// Opens its own connection to url and returns "tb_z N, tb_ch N, tb_pr N". A count query that
// yields no row gives 0. Both databases are described by the same text, so comparing the strings
// compares all three counts.
QString rowCounts(const ServerUrl &url)
{
    Database database;
    database.open(url);
    QStringList counts;
    for (const char *table : {"tb_z", "tb_ch", "tb_pr"}) {
        Statement count(database, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        counts << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(count.step() ? count.integer(0) : 0);
    }
    return counts.join(QStringLiteral(", "));
}

QStringList updateArgs(const QString &serial, const QString &url)
{
    return {u"journal"_s, u"update"_s, u"--zn"_s, serial, u"--db"_s, url};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program name is dropped, leaving the options and the numbers.
    QStringList args = app.arguments().mid(1);
    const qsizetype db = args.indexOf(u"--db"_s);
    // numbers becomes true only when --db is followed by a server URL. That pair is then removed,
    // so only the numeric arguments remain.
    bool numbers = db >= 0 && db + 1 < args.size() && ServerUrl::isServerUrl(args.value(db + 1));
    const QString server = numbers ? args[db + 1] : QString();
    if (numbers)
        args.remove(db, 2);
    // Every remaining argument must parse as a positive integer, so "0" or "x" ends in the usage
    // text, as do more than three numbers.
    for (const QString &arg : std::as_const(args))
        numbers = numbers && arg.toInt() > 0;
    if (!numbers || args.size() > 3) {
        std::fprintf(stderr, "usage: bench_server_journals --db postgresql://… [registers=4] [z=100] [docs=300]\n");
        return 2;
    }
    // Missing numbers take defaults: "bench_server_journals --db URL 2" means 2 registers, 100 Z
    // reports and 300 documents.
    const int registers = args.value(0, u"4"_s).toInt();
    const QString zReports = args.value(1, u"100"_s), docs = args.value(2, u"300"_s);

    std::vector<std::unique_ptr<BenchSupport::ScratchServerDatabase>> databases;
    // There is one scratch database per run, so the concurrent run starts empty rather than on the
    // first run's rows. A database the server refuses throws and ends the run with 1.
    try {
        for (const char *run : {"bench_one_by_one", "bench_at_once"})
            databases.push_back(std::make_unique<BenchSupport::ScratchServerDatabase>(server, QLatin1String(run)));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no database could be made on the server: %s\n", e.what());
        return 1;
    }
    std::vector<std::unique_ptr<SimulatedRegister>> sims;
    QStringList serials;
    QString output;
    for (int i = 0; i < registers; ++i) {
        // The index plus one is padded to five digits: register 0 gets SM4101000001.
        const QString serial = QStringLiteral("SM41010%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        auto sim = std::make_unique<SimulatedRegister>();
        if (!sim->start({u"--serial"_s, serial, u"--seed"_s, QString::number(i + 1), u"--z-reports"_s, zReports,
                         u"--docs-per-z"_s, docs})) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(sim->errorString()));
            return 1;
        }
        // Each register is added to both databases, so both runs download from the same
        // simulators.
        for (const auto &database : databases)
            if (!BenchSupport::runCli({u"registers"_s, u"add"_s, u"--zn"_s, serial, u"--ip"_s, sim->address(),
                                       u"--password"_s, sim->password(), u"--db"_s, database->urlText()},
                                      &output)) {
                std::fprintf(stderr, "registers add: %s\n", qPrintable(output));
                return 1;
            }
        serials << serial;
        sims.push_back(std::move(sim));
    }
    std::printf("%d registers, %s Z x %s documents each, into %s\n", registers, qPrintable(zReports), qPrintable(docs),
                qPrintable(ServerUrl::parse(server).shown()));

    bool failed = false;
    QElapsedTimer timer;
    timer.start();
    // A failed update is printed and marked, but the remaining serials still run.
    for (const QString &serial : std::as_const(serials))
        if (!BenchSupport::runCli(updateArgs(serial, databases[0]->urlText()), &output)) {
            failed = true;
            std::printf("%s\n", qPrintable(output));
        }
    const double oneByOne = BenchSupport::seconds(timer);

    // All processes are started before any is waited on, so the timer spans from the first start
    // to the last finish.
    std::vector<std::unique_ptr<QProcess>> processes;
    timer.restart();
    for (const QString &serial : std::as_const(serials)) {
        processes.push_back(std::make_unique<QProcess>());
        // Merged channels let readAll return stdout and stderr together when a process fails.
        processes.back()->setProcessChannelMode(QProcess::MergedChannels);
        processes.back()->start(BenchSupport::cliPath(), updateArgs(serial, databases[1]->urlText()));
    }
    for (const auto &process : processes) {
        process->waitForFinished(-1);
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
            failed = true;
            std::printf("%s\n", process->readAll().constData());
        }
    }
    const double atOnce = BenchSupport::seconds(timer);

    // Equal counts show that the concurrent downloads stored the same rows as the sequential ones.
    const QString counts[2] = {rowCounts(databases[0]->url()), rowCounts(databases[1]->url())};
    std::printf("one process after the other: %8.2f s   %s\n", oneByOne, qPrintable(counts[0]));
    std::printf("%d processes at once:         %8.2f s   %s\n", registers, atOnce, qPrintable(counts[1]));
    // A ratio above 1 means running at once was faster: 40 s over 10 s prints 4.00.
    std::printf("ratio one by one / at once:  %8.2f\n", oneByOne / atOnce);
    std::printf("row counts %s%s\n", counts[0] == counts[1] ? "identical" : "DIFFER", failed ? "; a run FAILED" : "");
    // A failed process or differing counts give exit code 1.
    return failed || counts[0] != counts[1] ? 1 : 0;
}

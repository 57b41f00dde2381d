// Many registers' journals in one run: simulated registers on loopback, each
// answering after a delay, brought into a fresh database by
// "orneta-cli journal update --all" once with --jobs 1 and once with --jobs N,
// in the same run. Prints both times, their ratio, the rows stored by each and
// whether any run met a locked database.
// Run by hand: bench_many_journals [registers=16] [delay-ms=50] [z=30] [docs=100] [jobs=8]
#include "BenchSupport.h"
#include "SimulatedRegister.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{
// Rows of tb_z, tb_ch and tb_pr.
QString rowCounts(const QString &database)
{
    sqlite3 *db = nullptr;
    QStringList counts;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char *table : {"tb_z", "tb_ch", "tb_pr"}) {
            sqlite3_stmt *statement = nullptr;
            const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                counts
                    << QStringLiteral("%1 %2").arg(QString::fromLatin1(table)).arg(sqlite3_column_int64(statement, 0));
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return counts.join(QStringLiteral(", "));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto arg = [&](int i, const char *otherwise) {
        return argc > i ? QString::fromLatin1(argv[i]) : QString::fromLatin1(otherwise);
    };
    // Every argument is a whole number above 0 (the delay may be 0); anything else, --help included, shows the usage.
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int value = QString::fromLatin1(argv[i]).toInt(&number);
        if (argc > 6 || !number || value < (i == 2 ? 0 : 1)) {
            std::fprintf(stderr, "usage: bench_many_journals [registers=16] [delay-ms=50] [z=30] [docs=100] [jobs=8]\n");
            return 2;
        }
    }
    const int registers = arg(1, "16").toInt();
    const QString delay = arg(2, "50"), zReports = arg(3, "30"), docs = arg(4, "100"), jobs = arg(5, "8");

    std::vector<std::unique_ptr<SimulatedRegister>> sims;
    QTemporaryDir dir;
    const QString databases[2] = {dir.filePath(QStringLiteral("one/bazess.accdb")),
                                  dir.filePath(QStringLiteral("many/bazess.accdb"))};
    QString output;
    for (int i = 0; i < registers; ++i) {
        const QString serial = QStringLiteral("SM41010%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        auto sim = std::make_unique<SimulatedRegister>();
        if (!sim->start({u"--serial"_s, serial, u"--seed"_s, QString::number(i + 1), u"--delay-ms"_s, delay,
                         u"--z-reports"_s, zReports, u"--docs-per-z"_s, docs})) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(sim->errorString()));
            return 1;
        }
        for (const QString &database : databases)
            if (!BenchSupport::runCli({u"registers"_s, u"add"_s, u"--zn"_s, serial, u"--ip"_s, sim->address(),
                                       u"--password"_s, sim->password(), u"--db"_s, database},
                                      &output)) {
                std::fprintf(stderr, "registers add: %s\n", qPrintable(output));
                return 1;
            }
        sims.push_back(std::move(sim));
    }
    std::printf("%d registers, %s ms delay, %s Z x %s documents each\n", registers, qPrintable(delay),
                qPrintable(zReports), qPrintable(docs));

    double seconds[2] = {0, 0};
    bool locked = false, failed = false;
    const QString jobCounts[2] = {QStringLiteral("1"), jobs};
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = BenchSupport::runCli(
            {u"journal"_s, u"update"_s, u"--all"_s, u"--jobs"_s, jobCounts[run], u"--db"_s, databases[run]}, &output);
        seconds[run] = BenchSupport::seconds(timer);
        failed = failed || !ok;
        locked = locked || output.contains(QStringLiteral("locked"));
        std::printf("--jobs %-3s %8.2f s   %s%s\n", qPrintable(jobCounts[run]), seconds[run],
                    qPrintable(rowCounts(databases[run])), ok ? "" : "   FAILED");
        if (!ok)
            std::printf("%s\n", qPrintable(output));
    }
    const QString counts[2] = {rowCounts(databases[0]), rowCounts(databases[1])};
    std::printf("speed-up --jobs %s / --jobs 1: %.2fx (target >= 4x)\n", qPrintable(jobs), seconds[0] / seconds[1]);
    std::printf("row counts %s; \"database is locked\": %s\n", counts[0] == counts[1] ? "identical" : "DIFFER",
                locked ? "yes" : "no");
    return failed || locked || counts[0] != counts[1] ? 1 : 0;
}

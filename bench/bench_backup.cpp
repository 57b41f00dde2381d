// Start-up backup of a 100 MB database against `zip -5 -P` of the same file, in one run.
// The backup deflates on every core (QThread::idealThreadCount()); zip on one.
#include "db/DatabaseBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace
{
// A journal-like database: goods lines with names, codes, prices and times.
void makeDatabase(const QString &path, qint64 targetBytes)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // With no journal and no syncing the fill runs fastest; the table holds goods lines.
    sqlite3_exec(db,
                 "pragma journal_mode=off; pragma synchronous=off;"
                 "create table tb_pr(pr integer primary key, di_pr double, di_chek integer, data_pr text,"
                 " code_pr text, name_pr text, qty_pr double, price_pr double, sum_pr double, tax_pr text, zn text)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "insert into tb_pr values(null,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    const char *names[] = {"Хліб білий",  "Молоко 2,5%", "Пиво світле 0,5", "Цукор 1 кг",
                           "Кава мелена", "Сир твердий", "Вода мінеральна", "Батон нарізний"};
    // The fixed seed gives the same contents on every run, so archive sizes can be compared.
    QRandomGenerator random(42);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    for (int i = 0;; ++i) {
        // The size is checked only when i is a multiple of 10,000, right after a commit, so the
        // file can overshoot the target by up to one batch.
        if (i % 10000 == 0 && QFileInfo(path).size() >= targetBytes)
            break;
        // bounded's upper end is exclusive: codes run from 1 to 19999.
        const int code = random.bounded(1, 20000);
        const double qty = random.bounded(1, 5000) / 1000.0, price = random.bounded(100, 99999) / 100.0;
        // Month 01–12, day 01–28, hour 08–21, minute and second 00–59, each padded to two digits.
        const QByteArray when = QStringLiteral("2026-%1-%2 %3:%4:%5")
                                    .arg(random.bounded(1, 13), 2, 10, QLatin1Char('0'))
                                    .arg(random.bounded(1, 29), 2, 10, QLatin1Char('0'))
                                    .arg(random.bounded(8, 22), 2, 10, QLatin1Char('0'))
                                    .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                                    .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray codeText = QByteArray::number(code);
        // For example, code 105 takes names[1] with the suffix " 8" (105 % 8 = 1, 105 % 97 = 8).
        const QByteArray name = QByteArray(names[code % 8]) + ' ' + QByteArray::number(code % 97);
        sqlite3_bind_double(insert, 1, code);
        // The code also goes into di_pr; i / 7 puts seven lines in each receipt.
        sqlite3_bind_int(insert, 2, i / 7);
        // TRANSIENT makes SQLite copy the buffers, which die at the end of this iteration; the
        // literals below can stay STATIC.
        sqlite3_bind_text(insert, 3, when.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, codeText.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 6, qty);
        sqlite3_bind_double(insert, 7, price);
        sqlite3_bind_double(insert, 8, qty * price);
        sqlite3_bind_text(insert, 9, "А", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 10, "ПБ4101234567", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        // This commits each full batch, e.g. rows 0–9999, and opens the next.
        if (i % 10000 == 9999) {
            sqlite3_exec(db, "commit; begin", nullptr, nullptr, nullptr);
        }
    }
    // This commits the last, partial batch.
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
// CPU milliseconds used so far: by every thread of this process, by its ended
// children (zip), by the calling thread (the one that encrypts and writes).
struct CpuTime {
    // In milliseconds; all zero off Linux.
    double process = 0, children = 0, thread = 0;
};

CpuTime cpuTime()
{
    CpuTime time;
#ifdef Q_OS_LINUX
    // User plus system time; RUSAGE_THREAD exists only on Linux, hence the guard. Elsewhere
    // theirCpu stays 0 and the CPU lines are skipped.
    auto ms = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    time = {ms(RUSAGE_SELF), ms(RUSAGE_CHILDREN), ms(RUSAGE_THREAD)};
#endif
    return time;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder, with the database and every archive, is removed at exit.
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("bazes/bazess.accdb"));
    // The subfolder must exist before SQLite can create the file.
    QDir().mkpath(QFileInfo(database).path());
    makeDatabase(database, 100LL * 1024 * 1024);
    // This is the real size, which may be above 100 MB by part of a batch.
    const double megabytes = QFileInfo(database).size() / 1048576.0;

    const int runs = 3;
    qint64 ours = 0, theirs = 0;
    qint64 ourSize = 0, theirSize = 0;
    double ourCpu = 0, ourThreadCpu = 0, theirCpu = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const CpuTime before = cpuTime();
        timer.start();
        DatabaseBackup backup(database, QStringLiteral("3791"));
        backup.prepare();
        const QString archive =
            DatabaseBackup::archiveFile(dir.path(), QStringLiteral("15-12-26"), QStringLiteral("12 00 0%1").arg(run));
        backup.write(archive);
        ours += timer.elapsed();
        // This snapshot ends the backup's measurement and starts zip's.
        const CpuTime between = cpuTime();
        ourCpu += between.process - before.process;
        ourThreadCpu += between.thread - before.thread;
        // Archive sizes come from the last run, not an average.
        ourSize = QFileInfo(archive).size();

        const QString reference = dir.filePath(QStringLiteral("zip-%1.zip").arg(run));
        timer.restart();
        // execute blocks until zip ends and gives its exit code, or a negative value if zip could
        // not start or crashed.
        const int code = QProcess::execute(QStringLiteral("zip"),
                                           {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-5"),
                                            QStringLiteral("-P"), QStringLiteral("3791"), reference, database});
        theirs += timer.elapsed();
        // RUSAGE_CHILDREN counts only children that have been waited for; execute has waited, so
        // zip is included.
        theirCpu += cpuTime().children - between.children;
        // This is checked after the timing; a failure in any run ends with 1.
        if (code != 0) {
            std::fprintf(stderr, "zip failed (%d): is it installed?\n", code);
            return 1;
        }
        theirSize = QFileInfo(reference).size();
    }
    std::printf("database: %.1f MB\n", megabytes);
    std::printf("backup (Deflate 5 on %d threads, AES-256): %.0f ms, archive %.1f MB\n", QThread::idealThreadCount(),
                double(ours) / runs, ourSize / 1048576.0);
    std::printf("zip -5 -P (ZipCrypto):               %.0f ms, archive %.1f MB\n", double(theirs) / runs,
                theirSize / 1048576.0);
    // The ratio of the sums equals the ratio of the averages over the three runs.
    std::printf("ratio backup / zip: %.2f (target <= 0.6)\n", double(ours) / double(theirs));
    if (theirCpu > 0) {
        // Beside other work the wall times say little about the threads: the
        // CPU times tell what idle cores would give, at best all the work spread
        // over them, at worst the thread that encrypts and writes.
        const double idle = std::max(ourCpu / QThread::idealThreadCount(), ourThreadCpu) / runs;
        std::printf("CPU a run: backup %.0f ms on all threads, %.0f ms on the writing one; zip %.0f ms\n",
                    ourCpu / runs, ourThreadCpu / runs, theirCpu / runs);
        std::printf("on idle cores: backup about %.0f ms, ratio about %.2f\n", idle, idle / (theirCpu / runs));
    }
    return 0;
}

// The start of the window with an empty database and with a large one, in one
// run: the time until the main window is shown and answers input, the time
// until the start's archive is written, and that the archive restores.
// Usage: bench_startup [megabytes of the large database, 1000 by default]
#include "app/main/MainWindow.h"
#include "app/main/StartUp.h"
#include "app/main/StartupArchive.h"
#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/RecordingPrompts.h"
#include "db/BackupSettings.h"
#include "db/Database.h"
#include "db/DatabaseRestore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>

namespace
{
// The one register's number, stored in tb_zn and as zn on every generated row.
const char *const Serial = "ПБ4101234567";

// A database of the program with one register and years of its journal: Z
// reports, receipts and their goods lines, until the file has `megabytes`.
void makeDatabase(const QString &path, qint64 megabytes)
{
    {
        // The block ends the Database's life before the same file is opened again directly through
        // sqlite3.
        Database database;
        database.open(path);
        database.exec(QStringLiteral("insert into tb_zn(zn, ip, pass) values(:zn, '127.0.0.1:1', '1')"),
                      {{QStringLiteral("zn"), QString::fromUtf8(Serial)}});
    }
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // With synchronous off, SQLite does not wait for the disk after writes, which speeds up
    // generation.
    sqlite3_exec(db, "pragma synchronous=off", nullptr, nullptr, nullptr);
    // One day a Z report, 300 receipts a day, 2.4 goods lines a receipt, in slices of 100 days.
    for (int day = 0; QFileInfo(path).size() < megabytes * 1024 * 1024; day += 100) {
        const QByteArray sql =
            QStringLiteral(
                "begin;"
                "with recursive d(i) as (select %1 union all select i + 1 from d where i < %1 + 99)"
                " insert into tb_z(z, data_z, zn, STax0) select i + 1, date('2020-01-01', '+' || i || ' day'), '%2',"
                " '12345.67' from d;"
                "with recursive c(i) as (select %1 * 300 union all select i + 1 from c where i < (%1 + 100) * 300 - 1)"
                " insert into tb_ch(di_chek, type_ch, data_ch, z, sum_ch, zn) select i + 1, 'Чек продажу',"
                " datetime('2020-01-01 08:00', '+' || (i / 300) || ' day', '+' || (i % 300) * 2 || ' minute'),"
                " i / 300 + 1, printf('%.2f', (i * 37 % 10000) / 10.0), '%2' from c;"
                "with recursive l(i) as (select %1 * 720 union all select i + 1 from l where i < (%1 + 100) * 720 - 1)"
                " insert into tb_pr(di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, tax_pr, zn)"
                " select i % 20000 + 1, i * 5 / 12 + 1,"
                " datetime('2020-01-01 08:00', '+' || (i / 720) || ' day', '+' || (i % 720) || ' minute'),"
                " i % 20000 + 1, 'Товар ' || (i % 20000 + 1) || ' ' || substr('ХлібМолокоПивоЦукорКаваСир', i % 20 + 1, 6),"
                " (i % 5) + 1, (i * 13 % 9000) / 10.0 + 1, ((i % 5) + 1) * ((i * 13 % 9000) / 10.0 + 1), 'А', '%2' from l;"
                "commit;")
                .arg(day)
                .arg(QString::fromUtf8(Serial))
                .toUtf8();
        char *error = nullptr;
        // A failed slice prints SQLite's message and ends the process.
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "generating the database: %s\n", error);
            std::exit(1);
        }
    }
    sqlite3_close(db);
}

struct Start {
    double windowAnswers = 0; // seconds from the start until a posted call runs
    // Stays 0, with archive empty, when the start plans no archive.
    double archiveWritten = 0;
    QString archive;
};

// What main does, timed: the start-up steps, the window with its database,
// shown, and the start's archive on its way.
Start startWindow(const QString &startFolder, const QString &databaseFile)
{
    // The log and prompts are local, so each start records its own messages.
    ActivityLog log;
    RecordingPrompts prompts;
    const CommandContext context{log, prompts};
    QElapsedTimer clock;
    // The clock starts before the start-up steps, so both times include them and opening the
    // database.
    clock.start();
    const StartInfo start = StartInfo::at(startFolder, databaseFile);
    const std::optional<DatabaseBackup::StartPlan> plan = StartUp::run(context, start);
    MainWindow window(context, start);
    window.show();
    window.openDatabase(databaseFile);
    Start result;
    QEventLoop loop;
    if (plan) {
        window.archiveAtStart(*plan);
        // The handler is connected before the loop runs. It quits the loop, so exec returns once
        // the archive is written.
        auto *archive = window.findChild<StartupArchive *>(QStringLiteral("StartupArchive"));
        QObject::connect(archive, &StartupArchive::finished, &loop, [&](const QString &written) {
            result.archiveWritten = clock.elapsed() / 1000.0;
            result.archive = written;
            loop.quit();
        });
    }
    // A zero-delay call runs only when the event loop next handles posted events, so its time
    // marks when the shown window first answers.
    QTimer::singleShot(0, &window, [&] { result.windowAnswers = clock.elapsed() / 1000.0; });
    // Without a plan, one processEvents pass runs the posted call. With a plan, the loop runs the
    // call and then waits for the archive.
    if (plan)
        loop.exec();
    else
        QCoreApplication::processEvents();
    if (!prompts.messages().isEmpty())
        std::fprintf(stderr, "message: %s\n", qPrintable(prompts.lastMessage()));
    return result;
}

QString restoredLines(const QString &archive, const QString &folder)
{
    // The archive is restored into its own folder, so the large database itself is left untouched.
    const QString target = QDir(folder).filePath(QStringLiteral("restored/bazess.accdb"));
    QDir().mkpath(QFileInfo(target).path());
    try {
        // A restore failure becomes the printed text instead of ending the run.
        DatabaseRestore::restore(archive, target, BackupSettings::archivePassword(target));
    } catch (const AppError &e) {
        return QStringLiteral("does not restore: ") + e.text();
    }
    Database database;
    database.open(target);
    sqlite3_stmt *count = nullptr;
    // The restored goods lines are counted to show the archive holds the generated journal.
    sqlite3_prepare_v2(database.handle(), "select count(*) from tb_pr", -1, &count, nullptr);
    sqlite3_step(count);
    const qint64 lines = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return QStringLiteral("restores, %1 goods lines").arg(lines);
}
} // namespace

int main(int argc, char **argv)
{
    // The platform is forced to offscreen here, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    // A missing argument means 1000. Text that is not a number gives 0, and then no slices are
    // made and only the register row remains.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000;
    QTemporaryDir dir;
    const QString emptyDatabase = dir.filePath(QStringLiteral("empty/bazes/bazess.accdb"));
    const QString largeDatabase = dir.filePath(QStringLiteral("large/bazes/bazess.accdb"));
    QDir().mkpath(QFileInfo(largeDatabase).path());
    QElapsedTimer made;
    made.start();
    makeDatabase(largeDatabase, megabytes);
    std::printf("generated %.0f MB in %.1f s\n", QFileInfo(largeDatabase).size() / 1048576.0, made.elapsed() / 1000.0);

    // The empty start runs first and the large one second, each in its own start folder.
    const Start empty = startWindow(dir.filePath(QStringLiteral("empty")), emptyDatabase);
    const Start large = startWindow(dir.filePath(QStringLiteral("large")), largeDatabase);
    std::printf("empty database:   window answers after %6.3f s, archive written after %6.2f s\n",
                empty.windowAnswers, empty.archiveWritten);
    std::printf("%5lld MB database: window answers after %6.3f s, archive written after %6.2f s, %s\n", megabytes,
                large.windowAnswers, large.archiveWritten, qPrintable(restoredLines(large.archive, dir.path())));
    // For example, 0.30 s over 0.20 s prints 1.50, just on the target.
    std::printf("ratio large / empty: %.2f (target <= 1.5)\n", large.windowAnswers / empty.windowAnswers);
    return 0;
}

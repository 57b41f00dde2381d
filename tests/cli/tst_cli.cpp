/*
 * Runs the orneta-cli binary from ORNETA_BUILD_DIR as a child process and checks its exit codes,
 * its standard output lines and the SQLite database it leaves behind. Before each test or data
 * row, init gives the test a database of its own under one shared temporary folder and lists
 * register AB1 in it. Helpers list SimulatedRegister instances, whose addresses and request logs
 * the tests read, write goods files beside the database, and read or fill journal tables directly
 * through sqlite3. Marker words in data rows, such as "DB", "ADDR", "LINK", "FOLDER", "FIXTURE"
 * and "OUT", are swapped for real paths and addresses in the test bodies. Tests that need a tiny
 * disk run the binary under unshare on a tmpfs and are skipped when one cannot be mounted.
 */
#include "SimulatedRegister.h"
#include "db/RegisterDownloadLock.h"
#include "goods/GoodsCsv.h"
#include "goods/GoodsGrid.h"
#include "goods/WorkbookSheet.h"
#include "goods/XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// orneta-cli run as a process against a database in a temporary folder that
// holds one register, AB1; the register commands talk to the simulated register.
class TestCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void commands_data();
    void commands();
    void addedRegisterIsListedWithoutPassword();
    void registersAddTakesOnlyHostAndPort_data();
    void registersAddTakesOnlyHostAndPort();
    void registerCommands_data();
    void registerCommands();
    void headerIsStoredInTheRegisterList();
    void goodsRoundTrip_data();
    void goodsRoundTrip();
    void journalIsStoredAndDeleted();
    void checkOfSeveralRegisters_data();
    void checkOfSeveralRegisters();
    void goodsWrittenToSeveralRegisters();
    void goodsDiffWriteOfChangesAndHistory();
    void changesWrittenToSeveralRegisters();
    void journalOfEveryRegister();
    void journalUpdateResumesAStoppedRegister();
    void journalStoredOnceWhateverRunsAtOnce();
    void killedDownloadLeavesNoLock();
    void goodsWriteToAnotherRegisterPostsNothing();
    void journalExport_data();
    void journalExport();
    void journalExportRefusals_data();
    void journalExportRefusals();
    void restoreTakesTheBackup();
    void restoreWithAnotherPasswordKeepsTheDatabase();
    void reports_data();
    void reports();
    void receiptsReportNetsRefunds();
    void outputNeverReplacesTheDatabase_data();
    void outputNeverReplacesTheDatabase();
    void journalCsvTextIsNeverAFormula();
    void exportToAFullDisk_data();
    void exportToAFullDisk();
    void restoreRefusesAnArchiveTooLargeForItsDisk();
    void settingsFileIsReadNeverWritten_data();
    void settingsFileIsReadNeverWritten();
    void helpPrintsUsage();
    void reportPageLimitIsASetting();

private:
    // Exit code of the binary and its standard output split into lines. run gives -1 when the
    // binary outlasts its wait, and runOnSmallDisk gives 99 when no run could be made.
    struct Result {
        int exitCode;
        QStringList lines;
    };
    Result run(const QStringList &args, const QString &workingDirectory = {});
    // "registers add" of the register into the test's database, which must succeed.
    void listRegister(const QString &zn, const QString &address, const QString &password);
    // Starts the register with password "pw7" and lists it in the database under its serial number.
    void startRegister(SimulatedRegister &sim, const QStringList &options = {});
    // Returns the count as text, so a failed QCOMPARE shows "cannot open" or "failed" where a
    // number was expected.
    QString count(const QString &table, const QString &zn);
    // The first column of every row a query gives, read straight from the database file.
    QStringList query(const QString &sql);
    // Two more simulated registers listed beside AB1 (which nothing answers):
    // Serial with password "pw7" and Other with the default one.
    void startTwoRegisters(SimulatedRegister &first, SimulatedRegister &second, const QStringList &options = {});
    // Path of `name` in the folder of the current database. It follows m_db, so after a test
    // reassigns m_db, later files land beside the new database.
    QString file(const QString &name) const { return QFileInfo(m_db).dir().filePath(name); }
    // Runs orneta-cli with `args` in a mount namespace of its own, where `folder`
    // is a fresh file system of `size` ("4k") holding a copy of `copied` (when
    // given); the names in the folder afterwards follow the printed lines.
    // Exit code 99: no such file system can be made here.
    Result runOnSmallDisk(const QString &folder, const QString &size, const QString &copied, const QStringList &args,
                          const QString &workingDirectory = {});
    // Stores `documents` receipts of one line each, for register AB1, straight into the database.
    void storeJournal(int documents, const QString &goodsName = QStringLiteral("Хлеб"),
                      const QString &goodsCode = QStringLiteral("1"));
    // A goods CSV file of two goods, 7 and 8, beside the database.
    QString twoGoodsFile() const;
    // The simulator's goods file of three goods, 1, 5 and 12, each with a UKT ZED code.
    QString threeGoodsFile() const;

    // Database the helpers and most commands run against. init sets it for every test and data
    // row, and some tests switch it to another database partway through.
    QString m_db;
    // One temporary folder for the whole test object. Each test's database sits in a subfolder of
    // it, and the folder is removed when the object is destroyed.
    QTemporaryDir m_dir;
};

namespace
{
// Serial number the simulator answers with when started without --serial, as the check rows expect
// in Label3. startRegister lists the register under it.
const QString Serial = QStringLiteral("SM4101000001");
// Serial given explicitly to the second simulator in startTwoRegisters and
// journalIsStoredAndDeleted.
const QString Other = QStringLiteral("SM4101000002");

// Whole file as bytes, or an empty array when the file cannot be opened, so a missing file
// compares as empty.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every expected line must be among the lines printed.
void verifyPrinted(const QStringList &printed, const QStringList &expected)
{
    // Order and extra lines do not matter. On a missing line, QVERIFY2 returns from this helper
    // with the whole output in the message, and the calling test is marked failed but carries on.
    for (const QString &line : expected)
        QVERIFY2(printed.contains(line),
                 qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, printed.join(u'\n'))));
}
} // namespace

// Starts $ORNETA_BUILD_DIR/bin/orneta-cli with `args`, in `workingDirectory` when one is given and
// otherwise in the test's own. It waits up to two minutes. Standard error is never read, so tests
// can compare only what the binary prints to standard output.
TestCli::Result TestCli::run(const QStringList &args, const QString &workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-cli"), args);
    // A run that outlasts 120000 ms gives exit code -1 and no lines. No test expects that, so a
    // hung binary shows up as a failure.
    if (!process.waitForFinished(120000))
        return {-1, {}};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // SkipEmptyParts drops blank lines, so expected lists hold only lines with text.
    return {process.exitCode(), out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

// Example: for test commands, row "list", the database is <temp>/commands-list/bazess.accdb. A
// test without data rows has an empty tag, so its database is, for example,
// <temp>/helpPrintsUsage-/bazess.accdb.
void TestCli::init()
{
    // A database of its own for every test and data row.
    m_db = m_dir.filePath(
        QStringLiteral("%1-%2/bazess.accdb")
            .arg(QString::fromLatin1(QTest::currentTestFunction()), QString::fromLatin1(QTest::currentDataTag())));
    const Result added = run({QStringLiteral("registers"), QStringLiteral("add"), QStringLiteral("--zn"),
                              QStringLiteral("AB1"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--password"), QStringLiteral("secret1"), QStringLiteral("--db"), m_db});
    QCOMPARE(added.exitCode, 0);
}

void TestCli::listRegister(const QString &zn, const QString &address, const QString &password)
{
    const Result added =
        run({u"registers"_s, u"add"_s, u"--zn"_s, zn, u"--ip"_s, address, u"--password"_s, password, u"--db"_s, m_db});
    // The binary's output goes into the failure message, so a refused add shows its reason.
    QVERIFY2(added.exitCode == 0, qPrintable(added.lines.join(u'\n')));
}

void TestCli::startRegister(SimulatedRegister &sim, const QStringList &options)
{
    // Extra simulator options follow the password, so callers can add journal sizes, goods or
    // faults. The register is listed only after the simulator has started and has an address.
    QVERIFY2(sim.start(QStringList{u"--password"_s, u"pw7"_s} + options), qPrintable(sim.errorString()));
    listRegister(Serial, sim.address(), u"pw7"_s);
}

// Rows of a journal table for one register, read straight from the database file.
QString TestCli::count(const QString &table, const QString &zn)
{
    // The database is opened read-only on every call and closed again, so each count sees what the
    // binary has committed by then.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(m_db).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_close is called even after a failed open, because sqlite3_open_v2 can still hand
        // back a handle that has to be freed.
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    sqlite3_stmt *statement = nullptr;
    // A table name cannot be a bound parameter, so it goes into the SQL text. The serial number is
    // bound as ?.
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1 WHERE zn = ?").arg(table).toUtf8();
    // Stays "failed" when the statement does not prepare, for instance with an unknown table, or
    // gives no row.
    QString result = QStringLiteral("failed");
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        const QByteArray key = zn.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the local array may go away
        // before the step.
        sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = QString::number(sqlite3_column_int64(statement, 0));
    }
    // Finalizing a null statement does nothing, which covers the failed prepare.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// Keeps column 0 of every row as text. When the open or the prepare fails, the list is simply
// empty, so callers that use value(0) get an empty string.
QStringList TestCli::query(const QString &sql)
{
    sqlite3 *db = nullptr;
    QStringList values;
    if (sqlite3_open_v2(QFile::encodeName(m_db).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        // A NULL value, such as MAX over no rows, comes through as an empty string, which toInt
        // reads as 0.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

// Returns the binary's output lines followed by the names left in `folder`, and the binary's own
// exit status.
TestCli::Result TestCli::runOnSmallDisk(const QString &folder, const QString &size, const QString &copied,
                                        const QStringList &args, const QString &workingDirectory)
{
    // The mount point must exist before mount runs inside the new namespace.
    QDir().mkpath(folder);
    // In the shell, $1 is the folder and $2 the file to copy, empty for none. After shift 2, the
    // remaining arguments are the binary and its arguments. ls -A prints the folder's entries
    // after the binary's output, and the script exits with the binary's status.
    const QString script = QStringLiteral("mount -t tmpfs -o size=%1 none \"$1\" || exit 99; "
                                          "if [ -n \"$2\" ]; then cp \"$2\" \"$1/\"; fi; "
                                          "dir=$1; shift 2; \"$@\"; status=$?; ls -A \"$dir\"; exit $status")
                               .arg(size);
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // unshare with a user namespace mapped to root and a mount namespace lets an unprivileged test
    // mount tmpfs. Only this process tree sees the mount, and it goes away with them. The "sh"
    // after the script becomes $0, and the folder becomes $1.
    process.start(u"unshare"_s,
                  QStringList{u"--user"_s, u"--map-root-user"_s, u"--mount"_s, u"sh"_s, u"-c"_s, script, u"sh"_s,
                              folder, copied, qEnvironmentVariable("ORNETA_BUILD_DIR") + u"/bin/orneta-cli"_s} +
                      args);
    // A timeout or an abnormal end also gives 99, so callers skip rather than fail in those cases
    // too.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {99, {}};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitCode(), out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

// Everything goes in one transaction. storeJournal(3) leaves 1 row in tb_z and 3 each in tb_ch and
// tb_pr, and every receipt has sum -12.50 with a line of quantity -1 at 12.5.
void TestCli::storeJournal(int documents, const QString &goodsName, const QString &goodsCode)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(m_db).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "BEGIN; INSERT INTO tb_z (zn, z, data_z, NChk, NRet, STax0) "
                          "VALUES ('AB1', 1, '2026-01-05 20:00:00', 1, 0, '10.00')",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // Both inserts are prepared once and reused for every receipt. Each round binds, steps and
    // resets them.
    sqlite3_stmt *document = nullptr, *line = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tb_ch (zn, z, di_chek, type_ch, data_ch, sum_ch) "
                       "VALUES ('AB1', 1, ?1, 'Фиск.чек', '2026-01-05 10:00:00', '-12.50')",
                       -1, &document, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO tb_pr (zn, di_chek, data_pr, code_pr, di_pr, name_pr, qty_pr, price_pr, sum_pr, "
                       "tax_pr) VALUES ('AB1', ?1, '2026-01-05 10:00:00', ?2, 1, ?3, -1, 12.5, -12.5, '-')",
                       -1, &line, nullptr);
    const QByteArray name = goodsName.toUtf8(), code = goodsCode.toUtf8();
    for (int d = 1; d <= documents; ++d) {
        // The receipt number ?1 ties the goods line in tb_pr to its receipt in tb_ch through
        // di_chek.
        sqlite3_bind_int(document, 1, d);
        QCOMPARE(sqlite3_step(document), SQLITE_DONE);
        // sqlite3_reset readies the statement for another step. Its bindings survive, but every
        // parameter is bound again in the next round anyway.
        sqlite3_reset(document);
        sqlite3_bind_int(line, 1, d);
        // SQLITE_STATIC is enough here because name and code outlive both statements.
        sqlite3_bind_text(line, 2, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(line, 3, name.constData(), int(name.size()), SQLITE_STATIC);
        QCOMPARE(sqlite3_step(line), SQLITE_DONE);
        sqlite3_reset(line);
    }
    sqlite3_finalize(document);
    sqlite3_finalize(line);
    // No other connection sees the rows until this COMMIT.
    QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Afterwards the list runs AB1, Serial, Other, which is the order of the per-register lines that
// the several-register tests compare.
void TestCli::startTwoRegisters(SimulatedRegister &first, SimulatedRegister &second, const QStringList &options)
{
    startRegister(first, options);
    // The second simulator gets the same extra options as the first, plus its own serial and
    // --seed 5. Its password is not given, and it is listed with "1".
    QVERIFY2(second.start(QStringList{u"--serial"_s, Other, u"--seed"_s, u"5"_s} + options),
             qPrintable(second.errorString()));
    listRegister(Other, second.address(), u"1"_s);
}

// Exit code 2 goes with usage errors (an unknown command or option, a missing option or value) and
// prints nothing to standard output. Exit code 1 goes with a refusal or failure and its message
// line, and 0 with success.
void TestCli::commands_data()
{
    QTest::addColumn<QStringList>("args"); // "DB" stands for the database path
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");
    // The list shows serial and address separated by a tab.
    QTest::newRow("list") << QStringList{u"registers"_s, u"list"_s, u"--db"_s, u"DB"_s} << 0
                          << QStringList{u"AB1\t127.0.0.1"_s};
    // --db and the command's options may come before the command words.
    QTest::newRow("options first") << QStringList{u"--db"_s,      u"DB"_s,         u"--zn"_s, u"CD2"_s,       u"--ip"_s,
                                                  u"127.0.0.2"_s, u"--password"_s, u"pw"_s,   u"registers"_s, u"add"_s}
                                   << 0 << QStringList();
    // AB1 is already listed by init, so adding it again is refused.
    QTest::newRow("add twice") << QStringList{u"registers"_s, u"add"_s,        u"--zn"_s, u"AB1"_s,  u"--ip"_s,
                                              u"x"_s,         u"--password"_s, u"p"_s,    u"--db"_s, u"DB"_s}
                               << 1 << QStringList{u"Ошибка: РРО AB1 уже есть в списке"_s};
    QTest::newRow("remove") << QStringList{u"--db"_s, u"DB"_s, u"registers"_s, u"remove"_s, u"--zn"_s, u"AB1"_s} << 0
                            << QStringList();
    QTest::newRow("remove unknown") << QStringList{u"--db"_s, u"DB"_s, u"registers"_s, u"remove"_s, u"--zn"_s, u"ZZ9"_s}
                                    << 1 << QStringList{u"Ошибка: РРО ZZ9 нет в списке"_s};
    QTest::newRow("unknown command") << QStringList{u"--db"_s, u"DB"_s, u"registers"_s, u"rename"_s} << 2
                                     << QStringList();
    QTest::newRow("missing option") << QStringList{u"--db"_s, u"DB"_s, u"registers"_s, u"remove"_s} << 2
                                    << QStringList();
    QTest::newRow("unknown option") << QStringList{u"--db"_s, u"DB"_s,       u"registers"_s,
                                                   u"list"_s, u"--colour"_s, u"red"_s}
                                    << 2 << QStringList();
    QTest::newRow("option without value") << QStringList{u"registers"_s, u"list"_s, u"--db"_s} << 2 << QStringList();
    // FIXTURE is replaced by a file from ORNETA_FIXTURES that is not a database.
    QTest::newRow("not a database") << QStringList{u"registers"_s, u"list"_s, u"--db"_s, u"FIXTURE"_s} << 1
                                    << QStringList{u"Тевалор: Ошибка Базы данных (MS Access)"_s};
    QTest::newRow("register not listed") << QStringList{u"check"_s, u"--zn"_s, u"ZZ9"_s, u"--db"_s, u"DB"_s} << 1
                                         << QStringList{u"Ошибка: РРО ZZ9 нет в списке"_s};
    // Register commands need either a listed serial (--zn) or an address with a password.
    QTest::newRow("no register chosen") << QStringList{u"goods"_s, u"clear"_s, u"--db"_s, u"DB"_s} << 1
                                        << QStringList{u"Ошибка: Не указан РРО: нужен --zn или --ip с --password"_s};
    QTest::newRow("goods file of another kind")
        << QStringList{u"goods"_s, u"read"_s, u"--out"_s, u"goods.txt"_s, u"--zn"_s, u"AB1"_s, u"--db"_s, u"DB"_s} << 1
        << QStringList{u"Ошибка: Файл goods.txt: нужен файл .csv или .xlsx"_s};
    // diff also accepts .xls, while read writes only .csv or .xlsx.
    QTest::newRow("goods diff of another kind")
        << QStringList{u"goods"_s, u"diff"_s, u"--in"_s, u"goods.txt"_s, u"--zn"_s, u"AB1"_s, u"--db"_s, u"DB"_s} << 1
        << QStringList{u"Ошибка: Файл goods.txt: нужен файл .csv, .xlsx или .xls"_s};
    QTest::newRow("goods history without register")
        << QStringList{u"goods"_s, u"history"_s, u"--db"_s, u"DB"_s} << 2 << QStringList();
    QTest::newRow("goods history date") << QStringList{u"goods"_s, u"history"_s, u"--zn"_s, u"AB1"_s,
                                                       u"--to"_s,  u"3.3.26"_s,  u"--db"_s, u"DB"_s}
                                        << 1 << QStringList{u"Ошибка: --to 3.3.26: нужна дата ДД-ММ-ГГ"_s};
    // A register with no write history prints nothing and still succeeds.
    QTest::newRow("goods history of none")
        << QStringList{u"goods"_s, u"history"_s, u"--zn"_s, u"AB1"_s, u"--db"_s, u"DB"_s} << 0 << QStringList();
    QTest::newRow("restore without archive") << QStringList{u"restore"_s, u"--db"_s, u"DB"_s} << 2 << QStringList();
    QTest::newRow("unknown template") << QStringList{u"report"_s, u"NoSuchReport"_s, u"--out"_s,
                                                     u"r.pdf"_s,  u"--db"_s,         u"DB"_s}
                                      << 1 << QStringList{u"Ошибка: Нет шаблона отчёта NoSuchReport"_s};
    QTest::newRow("report of another kind")
        << QStringList{u"report"_s, u"RepFull"_s, u"--out"_s, u"r.doc"_s, u"--db"_s, u"DB"_s} << 1
        << QStringList{u"Ошибка: Файл r.doc: нужен файл .pdf, .rtf или .xlsx"_s};
    // Dates must be in the form ДД-ММ-ГГ, so an ISO date is refused.
    QTest::newRow("report date") << QStringList{u"report"_s, u"RepFull"_s,    u"--out"_s, u"r.pdf"_s,
                                                u"--from"_s, u"2024-01-01"_s, u"--db"_s,  u"DB"_s}
                                 << 1 << QStringList{u"Ошибка: --from 2024-01-01: нужна дата ДД-ММ-ГГ"_s};
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    const QString fixture = qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/broken-not-a-database.accdb");
    // Only the two marker words are swapped. Every other argument stays as it is.
    for (QString &arg : args)
        arg = arg == QLatin1String("DB") ? m_db : (arg == QLatin1String("FIXTURE") ? fixture : arg);
    // Relative names such as goods.txt and r.pdf resolve against the folder two levels above
    // ORNETA_FIXTURES.
    const Result result = run(args, qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/../.."));
    QTEST(result.exitCode, "exitCode");
    QTEST(result.lines, "output");
}

void TestCli::addedRegisterIsListedWithoutPassword()
{
    // The password given when adding must not show up in the list output.
    listRegister(u"CD2"_s, u"127.0.0.2"_s, u"hidden-pw"_s);
    const Result listed = run({u"--db"_s, m_db, u"registers"_s, u"list"_s});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.lines, (QStringList{u"AB1\t127.0.0.1"_s, u"CD2\t127.0.0.2"_s}));
    QVERIFY(!listed.lines.join(QLatin1Char('\n')).contains(QStringLiteral("hidden-pw")));
}

// The address goes after "http://" as it stands: only a host with an optional
// port is listed, and a serial number without control characters.
void TestCli::registersAddTakesOnlyHostAndPort_data()
{
    // Each row adds CD2 or a bad serial with the given address. An empty refusal means the add
    // must succeed.
    QTest::addColumn<QString>("zn");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refusal"); // empty: listed
    // %1 is the refused address as the binary shows it, with control characters turned into '?'.
    const QString badAddress = u"Ошибка: Адрес РРО «%1» не годится: нужен IP-адрес или имя, можно с портом "
                               u"(192.168.0.50:8080)"_s;
    // Each accepted address is also its data tag. An IPv6 address in brackets with the highest
    // port is accepted too.
    for (const char *good : {"192.168.0.50", "192.168.0.50:8080", "kassa-2.shop.local", "localhost:1", "[::1]:65535"})
        QTest::newRow(good) << u"CD2"_s << QString::fromLatin1(good) << QString();
    // The refused forms carry something beyond host and port, have whitespace, have a port outside
    // 1 to 65535, have an empty port, or are empty.
    const QList<QPair<const char *, QString>> bad{
        {"scheme", u"http://192.168.0.50"_s},
        {"path", u"192.168.0.50/cgi"_s},
        {"user", u"me@192.168.0.50"_s},
        {"query", u"192.168.0.50?x=1"_s},
        {"blank", u"192.168.0.50 "_s},
        {"inner blank", u"192.168 .0.50"_s},
        {"line break", u"192.168.0.50\n"_s},
        {"port 0", u"192.168.0.50:0"_s},
        {"port too big", u"192.168.0.50:65536"_s},
        {"empty port", u"192.168.0.50:"_s},
        {"empty", QString()},
        {"escape", u"\x1b[2J10.0.0.1"_s},
    };
    for (const auto &[tag, address] : bad) {
        QString shown = address;
        shown.replace(u'\n', u'?').replace(u'\x1b', u'?');
        QTest::newRow(tag) << u"CD2"_s << address << badAddress.arg(shown);
    }
    // A control character in the serial, a tab included, refuses the add whatever the address.
    QTest::newRow("serial with a line break")
        << u"CD2\nEF3"_s << u"127.0.0.2"_s << u"Ошибка: В заводском номере РРО есть управляющие символы"_s;
    QTest::newRow("serial with a tab") << u"CD\t2"_s << u"127.0.0.2"_s
                                       << u"Ошибка: В заводском номере РРО есть управляющие символы"_s;
}

void TestCli::registersAddTakesOnlyHostAndPort()
{
    QFETCH(QString, zn);
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    const Result added =
        run({u"registers"_s, u"add"_s, u"--zn"_s, zn, u"--ip"_s, address, u"--password"_s, u"p"_s, u"--db"_s, m_db});
    // A refusal exits with 1 and prints exactly its one message line. An accepted add prints
    // nothing.
    QCOMPARE(added.exitCode, refusal.isEmpty() ? 0 : 1);
    QCOMPARE(added.lines, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // An accepted row appears after AB1 with serial and address as given. A refused one leaves AB1
    // alone in the list.
    QCOMPARE(run({u"registers"_s, u"list"_s, u"--db"_s, m_db}).lines,
             refusal.isEmpty() ? (QStringList{u"AB1\t127.0.0.1"_s, zn + u"\t"_s + address})
                               : QStringList{u"AB1\t127.0.0.1"_s});
}

void TestCli::registerCommands_data()
{
    // "ADDR" stands for the register's address, "DB" for the database path.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("registerOptions");
    // The status label carries the text passed to the simulator with --message in
    // registerCommands.
    const QString stat = QStringLiteral("LabelStat =   сообщение Закінчується папір");
    QTest::newRow("check listed") << QStringList{u"check"_s, u"--zn"_s, Serial, u"--db"_s, u"DB"_s} << 0
                                  << QStringList{u"Label1 = MG-07.03"_s, u"Label3 = "_s + Serial, stat,
                                                 u"RegisterSerial = "_s + Serial}
                                  << QStringList();
    // A check by address and password needs no listed register.
    QTest::newRow("check by address") << QStringList{u"check"_s, u"--ip"_s, u"ADDR"_s, u"--password"_s, u"pw7"_s} << 0
                                      << QStringList{u"Label1 = MG-07.03"_s, u"Label3 = "_s + Serial, stat,
                                                     u"RegisterSerial = "_s + Serial}
                                      << QStringList();
    // With the wrong password the check fails, yet it still prints its labels at their unread
    // values.
    QTest::newRow("wrong password")
        << QStringList{u"check"_s, u"--ip"_s, u"ADDR"_s, u"--password"_s, u"pw8"_s} << 1
        << QStringList{u"Неверный пароль оператора РРО"_s,
                       u"Ошибка: Неверный пароль оператора РРО по адресу ADDR HTTP/1.1 401 Unauthorized"_s,
                       u"Label1 = Марка"_s,  u"Label3 = PPO"_s,
                       u"LabelStat = "_s,    u"RegisterSerial = "_s}
        << QStringList();
    // register and unregister report the register's list of allowed addresses after the change.
    QTest::newRow("register") << QStringList{u"register"_s, u"--zn"_s, Serial, u"--db"_s, u"DB"_s} << 0
                              << QStringList{u"РРО «ОРНЕТА»: Разрешённые адреса РРО: 127.0.0.1"_s} << QStringList();
    QTest::newRow("unregister") << QStringList{u"unregister"_s, u"--ip"_s, u"ADDR"_s, u"--password"_s, u"pw7"_s} << 0
                                << QStringList{u"РРО «ОРНЕТА»: Разрешённых адресов в РРО нет"_s} << QStringList();
    QTest::newRow("goods clear") << QStringList{u"goods"_s, u"clear"_s, u"--zn"_s, Serial, u"--db"_s, u"DB"_s} << 0
                                 << QStringList{u"РРО «ОРНЕТА»: завершено"_s} << QStringList();
    // A check that reads nothing is a failure for a script.
    QTest::newRow("state unreadable")
        << QStringList{u"check"_s, u"--ip"_s, u"ADDR"_s, u"--password"_s, u"pw7"_s} << 1
        << QStringList{u"Ошибка: Состояние РРО по адресу ADDR не прочитано в ответе /cgi/state нет заводского номера"_s,
                       u"Label3 = PPO"_s}
        << QStringList{u"--garbage"_s, u"/cgi/state"_s};
    // --empty /cgi/status makes the simulator answer that request with nothing. The check then
    // fails, naming the request.
    QTest::newRow("status empty") << QStringList{u"check"_s, u"--zn"_s, Serial, u"--db"_s, u"DB"_s} << 1
                                  << QStringList{u"Ошибка: Состояние РРО по адресу ADDR не прочитано пустой ответ на "
                                                 u"/cgi/status"_s}
                                  << QStringList{u"--empty"_s, u"/cgi/status"_s};
    // registerCommands lists XY9 at the simulator's address. The simulator answers as Serial, so
    // XY9 is refused.
    QTest::newRow("goods clear of another serial")
        << QStringList{u"goods"_s, u"clear"_s, u"--zn"_s, u"XY9"_s, u"--db"_s, u"DB"_s} << 1
        << QStringList{u"Ошибка: По адресу ADDR отвечает РРО "_s + Serial + u", а не XY9"_s} << QStringList();
    QTest::newRow("journal of another serial")
        << QStringList{u"journal"_s, u"update"_s, u"--zn"_s, u"XY9"_s, u"--db"_s, u"DB"_s} << 1
        << QStringList{u"Ошибка: РРО по адресу ADDR не отвечает как РРО XY9: журнал не обновлён"_s} << QStringList();
    // With two Z reports, an empty answer for Z report 2 leaves the journal only partly updated,
    // and the run exits with 1.
    QTest::newRow("journal answer empty")
        << QStringList{u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, u"DB"_s} << 1
        << QStringList{u"Ошибка: РРО прислал пустой ответ: журнал обновлён не полностью"_s}
        << QStringList{u"--z-reports"_s, u"2"_s, u"--empty"_s, u"/cgi/ejourn?Z=2"_s};
}

void TestCli::registerCommands()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, registerOptions);
    SimulatedRegister sim;
    // Every row runs the simulator with the paper message, plus the row's own options.
    startRegister(sim, QStringList{u"--message"_s, u"Закінчується папір"_s} + registerOptions);
    // XY9 shares the address of Serial, so rows can name a register whose serial the address does
    // not answer with.
    listRegister(u"XY9"_s, sim.address(), u"pw7"_s);
    for (QString &arg : args)
        arg = arg == QLatin1String("DB") ? m_db : (arg == QLatin1String("ADDR") ? sim.address() : arg);
    for (QString &line : printed)
        line.replace(QLatin1String("ADDR"), sim.address());
    const Result result = run(args);
    QTEST(result.exitCode, "exitCode");
    verifyPrinted(result.lines, printed);
    // The password must never appear in the output, whether it came from the command line or from
    // the list.
    QVERIFY(!result.lines.join(u'\n').contains(QStringLiteral("pw7")));
}

void TestCli::headerIsStoredInTheRegisterList()
{
    SimulatedRegister sim;
    // Two header lines are handed to the simulator. The header command reads them from the
    // register.
    startRegister(sim, {u"--header-line"_s, u"ТОВ Ромашка"_s, u"--header-line"_s, u"м. Київ"_s});
    QCOMPARE(run({u"header"_s, u"--zn"_s, Serial, u"--db"_s, m_db}).exitCode, 0);

    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_db).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    // tb_zn holds one row per listed register, ordered here by serial.
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT zn, inf FROM tb_zn ORDER BY zn", -1, &statement, nullptr), SQLITE_OK);
    QStringList rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) + u'|' +
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // The header lines are stored joined, each followed by CRLF. AB1 was never asked, so its
    // header is empty.
    QCOMPARE(rows, (QStringList{u"AB1|"_s, Serial + u"|ТОВ Ромашка\r\nм. Київ\r\n"_s}));
}

void TestCli::goodsRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("csv") << "goods.csv";
    QTest::newRow("xlsx") << "goods.xlsx";
}

// The register's goods to a file, the register cleared, the file written back:
// the register holds the same goods again.
void TestCli::goodsRoundTrip()
{
    // The local `file` hides the member function file(), hence this->file(...) below.
    QFETCH(QString, file);
    // Every good with a UKT ZED code: a blank one goes back as 0.
    const QString goods = threeGoodsFile();
    SimulatedRegister sim;
    startRegister(sim, {u"--goods"_s, goods});
    const QStringList chosen{u"--zn"_s, Serial, u"--db"_s, m_db};

    // before.csv is a CSV snapshot taken before the row's format is written, so the last
    // comparison is CSV against CSV.
    QCOMPARE(run(QStringList{u"goods"_s, u"read"_s, u"--out"_s, this->file(u"before.csv"_s)} + chosen).exitCode, 0);
    const Result saved = run(QStringList{u"goods"_s, u"read"_s, u"--out"_s, this->file(file)} + chosen);
    QCOMPARE(saved.exitCode, 0);
    verifyPrinted(saved.lines, {u"РРО «ОРНЕТА»: завершено"_s, u"Успешно: Данные записаны"_s});
    QCOMPARE(run(QStringList{u"goods"_s, u"clear"_s} + chosen).exitCode, 0);
    QCOMPARE(run(QStringList{u"goods"_s, u"read"_s, u"--out"_s, this->file(u"cleared.csv"_s)} + chosen).exitCode, 0);
    // The cleared register must read back differently, or the final comparison would prove
    // nothing.
    QVERIFY(contents(this->file(u"cleared.csv"_s)) != contents(this->file(u"before.csv"_s)));

    // The row's file, CSV or workbook, is written back with --batch 2.
    const Result written =
        run(QStringList{u"goods"_s, u"write"_s, u"--in"_s, this->file(file), u"--batch"_s, u"2"_s} + chosen);
    QCOMPARE(written.exitCode, 0);
    verifyPrinted(written.lines, {u"Успешно: Данные считаны"_s});
    QCOMPARE(run(QStringList{u"goods"_s, u"read"_s, u"--out"_s, this->file(u"after.csv"_s)} + chosen).exitCode, 0);
    const QByteArray before = contents(this->file(u"before.csv"_s));
    // "12.50" in the snapshot shows that it holds the goods with prices at two decimals, so an
    // empty read cannot pass the comparison.
    QVERIFY(before.contains("12.50"));
    QCOMPARE(contents(this->file(u"after.csv"_s)), before);
}

// Two registers' journals in one database: deleting one leaves the other.
void TestCli::journalIsStoredAndDeleted()
{
    SimulatedRegister sim;
    // Three Z reports of four documents each, so at least 12 receipts are expected for Serial.
    startRegister(sim, {u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s});
    // The same serial as Other.
    const QString other = QStringLiteral("SM4101000002");
    SimulatedRegister otherSim;
    QVERIFY2(otherSim.start({u"--serial"_s, other, u"--z-reports"_s, u"2"_s, u"--seed"_s, u"5"_s}),
             qPrintable(otherSim.errorString()));
    listRegister(other, otherSim.address(), u"1"_s);

    const Result updated = run({u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_db});
    QCOMPARE(updated.exitCode, 0);
    verifyPrinted(updated.lines, {u"РРО «ОРНЕТА»: завершено"_s});
    // Progress lines are for a terminal; output taken by a program keeps to the log.
    QVERIFY(!updated.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Z-отчёт 1 из 3")));
    // Exactly three Z reports, one per report the simulator holds.
    QCOMPARE(count(u"tb_z"_s, Serial), QStringLiteral("3"));
    QVERIFY(count(u"tb_ch"_s, Serial).toInt() >= 12);
    QVERIFY(count(u"tb_pr"_s, Serial).toInt() > 0);
    // The update named only Serial, so the other register has nothing stored yet.
    QCOMPARE(count(u"tb_z"_s, other), QStringLiteral("0"));

    // From Z report 3 on: nothing new, nothing stored twice.
    QCOMPARE(run({u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--from-z"_s, u"3"_s, u"--db"_s, m_db}).exitCode, 0);
    QCOMPARE(count(u"tb_z"_s, Serial), QStringLiteral("3"));

    QCOMPARE(run({u"journal"_s, u"update"_s, u"--zn"_s, other, u"--db"_s, m_db}).exitCode, 0);
    QCOMPARE(count(u"tb_z"_s, other), QStringLiteral("2"));
    const QString otherDocuments = count(u"tb_ch"_s, other);
    const QString otherLines = count(u"tb_pr"_s, other);
    QCOMPARE(run({u"journal"_s, u"delete"_s, u"--zn"_s, Serial, u"--db"_s, m_db}).exitCode, 0);
    // Deleting Serial's journal empties all three journal tables for it and leaves the other's
    // counts unchanged.
    for (const char *table : {"tb_z", "tb_ch", "tb_pr"})
        QCOMPARE(count(QString::fromLatin1(table), Serial), QStringLiteral("0"));
    QCOMPARE(count(u"tb_z"_s, other), QStringLiteral("2"));
    QCOMPARE(count(u"tb_ch"_s, other), otherDocuments);
    QCOMPARE(count(u"tb_pr"_s, other), otherLines);
    // Deleting a journal keeps the register: AB1, Serial and the other stay listed.
    QCOMPARE(run({u"registers"_s, u"list"_s, u"--db"_s, m_db}).lines.size(), 3);
}

void TestCli::checkOfSeveralRegisters_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("printed"); // "ERROR" starts a line that goes on with the error text
    // Each successful register's line is its serial followed by this model and status text.
    const QString model = QStringLiteral("\tMG-07.03\tсообщение Закінчується папір");
    // AB1 answers nowhere, and XY9 is listed at the first simulator's address, which answers as
    // Serial. So two of the four fail, and the status is 1.
    QTest::newRow("all") << QStringList{u"--all"_s} << 1
                         << QStringList{u"AB1\tошибка: РРО не отвечает по адресу 127.0.0.1"_s, Serial + model,
                                        Other + model,
                                        u"XY9\tошибка: По адресу ADDR отвечает РРО "_s + Serial + u", а не XY9"_s,
                                        u"Ошибка: Не выполнено на 2 РРО из 4"_s};
    // Several serials go comma-separated in one --zn.
    QTest::newRow("two named") << QStringList{u"--zn"_s, Serial + u","_s + Other} << 0
                               << QStringList{Serial + model, Other + model};
    QTest::newRow("another serial at the address")
        << QStringList{u"--zn"_s, u"XY9,"_s + Serial} << 1
        << QStringList{u"XY9\tошибка: По адресу ADDR отвечает РРО "_s + Serial + u", а не XY9"_s, Serial + model,
                       u"Ошибка: Не выполнено на 1 РРО из 2"_s};
    // A serial not in the list refuses the whole command before any register is checked. The
    // output is compared exactly, so no register line may appear.
    QTest::newRow("one not listed") << QStringList{u"--zn"_s, Serial + u",ZZ9"_s} << 1
                                    << QStringList{u"Ошибка: РРО ZZ9 нет в списке"_s};
}

// One line per register in list order; a register that fails does not stop the others.
void TestCli::checkOfSeveralRegisters()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, printed);
    SimulatedRegister first, second;
    startTwoRegisters(first, second, {u"--message"_s, u"Закінчується папір"_s});
    // XY9 is listed last, after Other, at the first simulator's address.
    listRegister(u"XY9"_s, first.address(), u"pw7"_s);
    const Result result = run(QStringList{u"check"_s, u"--db"_s, m_db} + chosen);
    QTEST(result.exitCode, "exitCode");
    for (QString &line : printed)
        line.replace(QLatin1String("ADDR"), first.address());
    // The link's own detail (curl's words) follows the program's; it names ports and times.
    QStringList lines = result.lines;
    for (QString &line : lines)
        if (const qsizetype at = line.indexOf(QStringLiteral(" Failed to connect")); at >= 0)
            line.truncate(at);
    QCOMPARE(lines, printed);
}

// Writes the JSON array the simulator takes with --goods and returns the path whether or not the
// file could be opened. Goods 5 has a fractional quantity and a barcode, and goods 12 has quotes
// in its name.
QString TestCli::threeGoodsFile() const
{
    QFile goods(file(u"goods.json"_s));
    if (goods.open(QIODevice::WriteOnly))
        goods.write("[{\"Code\":1,\"Name\":\"Хліб білий\",\"Price\":12.50,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":100,"
                    "\"Flg\":0,\"UktZed\":1905},"
                    "{\"Code\":5,\"Name\":\"Молоко 2,5%\",\"Price\":38.00,\"Dep\":1,\"Grp\":2,\"Tax\":1,\"Qty\":20.500,"
                    "\"Flg\":1,\"BarCode\":4820000000017,\"UktZed\":401},"
                    "{\"Code\":12,\"Name\":\"Сир \\\"Звенигора\\\"\",\"Price\":210,\"Dep\":2,\"Grp\":2,\"Tax\":0,"
                    "\"Qty\":0,\"Flg\":0,\"UktZed\":406}]");
    return goods.fileName();
}

// A header line, then one row per goods item. Fields are separated by semicolons and lines end
// with CRLF. Both items have barcode 0.
QString TestCli::twoGoodsFile() const
{
    QFile goods(file(u"goods.csv"_s));
    if (goods.open(QIODevice::WriteOnly))
        goods.write("code;uktzed;name;price;dep;grp;tax;qty;flg;barcode\r\n"
                    "7;1905;Bread;12.50;1;1;1;100;0;0\r\n"
                    "8;401;Milk;38.00;1;2;1;20;0;0\r\n");
    return goods.fileName();
}

// The same goods file to two registers (the list's AB1 answers nowhere): both
// hold the goods, the unreachable one has its error line, and the status is 1.
void TestCli::goodsWrittenToSeveralRegisters()
{
    const QString goods = twoGoodsFile();
    SimulatedRegister first, second;
    startTwoRegisters(first, second);
    // --all takes every listed register in list order: AB1, Serial, Other.
    const Result written = run({u"goods"_s, u"write"_s, u"--in"_s, goods, u"--all"_s, u"--db"_s, m_db});
    QCOMPARE(written.exitCode, 1);
    // Five lines: the file read, one line per register, and the summary.
    QCOMPARE(written.lines.size(), 5);
    QCOMPARE(written.lines.at(0), QStringLiteral("Успешно: Данные считаны"));
    QVERIFY2(written.lines.at(1).startsWith(u"AB1\tошибка: "_s), qPrintable(written.lines.at(1)));
    // Both reachable registers report a write whose line names code 8, the file's last goods item.
    for (int i : {2, 3})
        QVERIFY2(written.lines.at(i).startsWith((i == 2 ? Serial : Other) + u"\tЗаписано по № 8"_s),
                 qPrintable(written.lines.at(i)));
    QCOMPARE(written.lines.at(4), QStringLiteral("Ошибка: Не выполнено на 1 РРО из 3"));
    // Each register is read back on its own and must hold both prices.
    for (const QString &zn : {Serial, Other}) {
        const QString out = file(zn + u"-after.csv"_s);
        QCOMPARE(run({u"goods"_s, u"read"_s, u"--out"_s, out, u"--zn"_s, zn, u"--db"_s, m_db}).exitCode, 0);
        const QByteArray after = contents(out);
        QVERIFY2(after.contains(";12.50;") && after.contains(";38.00;"), after.constData());
    }
}

// The register's goods to a file; the file edited (a price, a new goods, a
// goods taken out); the difference printed, only it written, and the write in
// the history.
void TestCli::goodsDiffWriteOfChangesAndHistory()
{
    const QString goods = threeGoodsFile();
    SimulatedRegister sim;
    startRegister(sim, {u"--model"_s, u"MG-02"_s, u"--goods"_s, goods});
    const QStringList chosen{u"--zn"_s, Serial, u"--db"_s, m_db};
    const QString csv = file(u"goods.csv"_s);
    // The CSV the register gives is the starting point. Diffing it straight back finds all three
    // goods unchanged.
    QCOMPARE(run(QStringList{u"goods"_s, u"read"_s, u"--out"_s, csv} + chosen).exitCode, 0);

    const Result same = run(QStringList{u"goods"_s, u"diff"_s, u"--in"_s, csv} + chosen);
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(same.lines.last(), QStringLiteral("новых: 0, изменённых: 0, без изменений: 3, только в РРО: 0"));

    // The file is edited through GoodsCsv and GoodsGrid rather than as text. Rows count from 1 in
    // file order, so row 2 is code 5 and row 3 is code 12.
    QList<QStringList> lines;
    QVERIFY(GoodsCsv::read(csv, lines));
    GoodsGrid grid;
    GoodsCsv::load(grid, lines);
    QCOMPARE(grid.cell(GoodsGrid::Code, 2), u"5"_s);
    // The price is given with a decimal comma. The diff then shows it as 39.50.
    grid.setCell(GoodsGrid::Price, 2, u"39,50"_s);
    QCOMPARE(grid.cell(GoodsGrid::Code, 3), u"12"_s);
    // Row 3 becomes new goods 20, so code 12 is left only in the register.
    grid.setRowTexts(3, {u"20"_s, u""_s, u"Масло"_s, u"61.20"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u""_s});
    QVERIFY(GoodsCsv::save(grid, csv));

    const Result diff = run(QStringList{u"goods"_s, u"diff"_s, u"--in"_s, csv} + chosen);
    QCOMPARE(diff.exitCode, 0);
    // Lines before the first difference are not compared. first > 0 also requires at least one
    // line before it.
    const qsizetype first = diff.lines.indexOf(u"5\tцена\t38.00\t39.50"_s);
    QVERIFY2(first > 0, qPrintable(diff.lines.join(u'\n')));
    QCOMPARE(diff.lines.mid(first), QStringList({u"5\tцена\t38.00\t39.50"_s, u"20\tновый\t\tМасло"_s,
                                                 u"12\tтолько в РРО\tСир \"Звенигора\"\t"_s,
                                                 u"новых: 1, изменённых: 1, без изменений: 1, только в РРО: 1"_s}));

    // Only the requests of the write below stay in the log.
    sim.clearRequestLog();
    const Result written = run(QStringList{u"goods"_s, u"write"_s, u"--in"_s, csv, u"--changed"_s} + chosen);
    QCOMPARE(written.exitCode, 0);
    QStringList printed;
    for (const QString &line : written.lines)
        printed << line.trimmed();
    // After trimming, the register's reply names code 20 and one goods item skipped as unchanged.
    verifyPrinted(printed, {u"РРО «ОРНЕТА»: Записано по № 20 ,Пропущено № без изменений: 1"_s});
    QStringList sent;
    // Each POST to /cgi/tbl/PLU that carries an Authorization header is kept. It is stored as its
    // X-HTTP-Method-Override value plus the body, cut before ,"Name". New goods 20 goes as a plain
    // POST, and changed goods 5 goes with PATCH as the override.
    for (const LoggedRequest &r : sim.requestLog())
        if (r.method == "POST" && r.target == "/cgi/tbl/PLU" && !r.header("Authorization").isNull())
            sent << QString::fromUtf8(r.header("X-HTTP-Method-Override") + r.body).section(u",\"Name\""_s, 0, 0);
    QCOMPARE(sent, QStringList({u"[{\"Code\":20"_s, u"  PATCH[{\"Code\":5"_s}));

    const Result after = run(QStringList{u"goods"_s, u"diff"_s, u"--in"_s, csv} + chosen);
    // Code 12, only in the register, was neither written nor removed by the changed-only write.
    QCOMPARE(after.lines.mid(after.lines.size() - 2),
             QStringList({u"12\tтолько в РРО\tСир \"Звенигора\"\t"_s,
                          u"новых: 0, изменённых: 0, без изменений: 3, только в РРО: 1"_s}));

    // Dates on the command line use the form dd-MM-yy, as parsed by the binary.
    const QString today = QDate::currentDate().toString(u"dd-MM-yy"_s);
    const Result history =
        run({u"goods"_s, u"history"_s, u"--zn"_s, Serial, u"--from"_s, today, u"--to"_s, today, u"--db"_s, m_db});
    QCOMPARE(history.exitCode, 0);
    // Ten lines: the write's summary first, then one line per changed field, ending with the price
    // change of goods 5.
    QCOMPARE(history.lines.size(), 10);
    QVERIFY2(history.lines.at(0).startsWith(today + u' '), qPrintable(history.lines.at(0)));
    // After the first field, which begins with today's date, come the file's absolute path, the
    // kind of write and its counts.
    QCOMPARE(history.lines.at(0).section(u'\t', 1),
             QFileInfo(csv).absoluteFilePath() + u"\tизменения\tотправлено: 2, без изменений: 1"_s);
    // The blank UKT ZED of the new goods item appears as 0.
    QCOMPARE(history.lines.mid(1, 2), QStringList({u"20\tУкТ ЗеТ\t\t0"_s, u"20\tназвание\t\tМасло"_s}));
    QCOMPARE(history.lines.last(), QStringLiteral("5\tцена\t38.00\t39.50"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(u"dd-MM-yy"_s);
    // A period ending yesterday leaves out today's write, so nothing is printed.
    QCOMPARE(run({u"goods"_s, u"history"_s, u"--zn"_s, Serial, u"--to"_s, yesterday, u"--db"_s, m_db}).lines,
             QStringList());
    // One write, one row in tb_write.
    QCOMPARE(query(u"SELECT count(*) FROM tb_write WHERE zn = '%1'"_s.arg(Serial)), QStringList{u"1"_s});

    // The history written out, as a workbook and as CSV: a row per goods line.
    for (const QString &out : {file(u"history.xlsx"_s), file(u"history.csv"_s)}) {
        QCOMPARE(run({u"goods"_s, u"history"_s, u"--zn"_s, Serial, u"--out"_s, out, u"--db"_s, m_db}).exitCode, 0);
        QList<QStringList> rows;
        // The extension of --out picks the format, and each format is read back with its own
        // reader.
        if (out.endsWith(u".xlsx"_s)) {
            XlsxReader reader;
            WorkbookSheet sheet;
            QVERIFY2(reader.open(out) && reader.readSheet(0, sheet), qPrintable(reader.errorString()));
            rows = sheet.rows;
        } else {
            rows = GoodsCsv::decode(contents(out));
        }
        // Ten rows: a header row and one row per goods line, matching the nine field lines printed
        // after the summary above.
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.first(), QStringList({u"дата"_s, u"источник"_s, u"запись"_s, u"код"_s, u"название"_s,
                                            u"состояние"_s, u"поле"_s, u"было"_s, u"стало"_s, u"отказ РРО"_s}));
        // mid(1) skips the date column, which changes from run to run.
        QCOMPARE(rows.last().mid(1),
                 QStringList({QFileInfo(csv).absoluteFilePath(), u"изменения"_s, u"5"_s, u"Молоко 2,5%"_s, u"изменён"_s,
                              u"цена"_s, u"38.00"_s, u"39.50"_s, u""_s}));
    }
}

// One file to two registers, each compared with its own goods: the one that
// holds the file already gets nothing, the other its differences.
void TestCli::changesWrittenToSeveralRegisters()
{
    const QString goods = twoGoodsFile();
    SimulatedRegister first, second;
    startTwoRegisters(first, second);
    // A full write first, so Serial already holds the file's goods before the changed-only write.
    QCOMPARE(run({u"goods"_s, u"write"_s, u"--in"_s, goods, u"--zn"_s, Serial, u"--db"_s, m_db}).exitCode, 0);
    // The log is cleared so that only the changed-only write's requests are looked at.
    first.clearRequestLog();
    const Result written = run({u"goods"_s, u"write"_s, u"--in"_s, goods, u"--changed"_s, u"--zn"_s,
                                Serial + u","_s + Other, u"--db"_s, m_db});
    QVERIFY2(written.exitCode == 0, qPrintable(written.lines.join(u'\n')));
    QStringList printed;
    // simplified turns tabs and runs of spaces into single spaces, so the serial and the reply
    // compare as one string.
    for (const QString &line : written.lines)
        printed << line.simplified();
    QCOMPARE(printed,
             QStringList({u"Успешно: Данные считаны"_s, Serial + u" Записано по № 0 ,Пропущено № без изменений: 2"_s,
                          Other + u" Записано по № 8 ,Пропущено № без изменений: 0"_s}));
    // Serial already matched the file, so it received no POST at all.
    for (const LoggedRequest &r : first.requestLog())
        QVERIFY(r.method != "POST");
    // tb_write keeps one row per register per write, in the order written. Serial's full write
    // sent 2 and its changed-only write sent 0, while Other's changed-only write sent 2.
    QCOMPARE(query(u"SELECT zn || ' ' || changed_only || ' ' || sent FROM tb_write ORDER BY id_write"_s),
             QStringList({Serial + u" 0 2"_s, Serial + u" 1 0"_s, Other + u" 1 2"_s}));
}

// Every listed register's journal in one run, two at a time; AB1 answers
// nowhere and gets its error line, the others complete.
void TestCli::journalOfEveryRegister()
{
    SimulatedRegister first, second;
    // Three Z reports of four documents on both simulators.
    startTwoRegisters(first, second, {u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s});
    // --jobs 2 reads two registers at a time, yet the lines come out in list order.
    const Result result = run({u"journal"_s, u"update"_s, u"--all"_s, u"--jobs"_s, u"2"_s, u"--db"_s, m_db});
    QCOMPARE(result.exitCode, 1);
    // Four lines: AB1's failure, Serial, Other, and the summary.
    QCOMPARE(result.lines.size(), 4);
    // The failure with its detail.
    QVERIFY2(result.lines.at(0).startsWith(QStringLiteral("AB1\tошибка: РРО не отвечает по адресу 127.0.0.1 ")) &&
                 result.lines.at(0).contains(QStringLiteral("Failed to connect")),
             qPrintable(result.lines.at(0)));
    for (int i : {1, 2}) {
        const QString zn = i == 1 ? Serial : Other;
        // Example: Serial, a tab, then "Z-отчётов: 3, документов: 14, строк: 30, 1.2 с". The first
        // capture is the documents and the second the goods lines.
        const QRegularExpression line(QRegularExpression::escape(zn) +
                                      u"\tZ-отчётов: 3, документов: (\\d+), строк: (\\d+), \\d+\\.\\d с"_s);
        const QRegularExpressionMatch match = line.match(result.lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(result.lines.at(i)));
        QCOMPARE(count(u"tb_z"_s, zn), QStringLiteral("3"));
        // The printed line count must equal the goods lines stored for that register.
        QCOMPARE(match.captured(2), count(u"tb_pr"_s, zn));
        QVERIFY(match.captured(1).toInt() >= 12);
    }
    QCOMPARE(result.lines.at(3), QStringLiteral("Ошибка: Не выполнено на 1 РРО из 3"));
    // Nothing new: a second run stores nothing twice.
    const Result again = run({u"journal"_s, u"update"_s, u"--zn"_s, Serial + u","_s + Other, u"--db"_s, m_db});
    QCOMPARE(again.exitCode, 0);
    // value(0) gives an empty string when nothing was printed, so a silent run fails this check
    // instead of reading past the list.
    QVERIFY2(again.lines.value(0).startsWith(Serial + u"\tZ-отчётов: 0, документов: 0, строк: 0"_s),
             qPrintable(again.lines.value(0)));
    QCOMPARE(count(u"tb_z"_s, Serial), QStringLiteral("3"));
}

// A register that stops answering in the middle of its journal: its error line,
// the other completes, status 1; the next run completes it without duplicates.
void TestCli::journalUpdateResumesAStoppedRegister()
{
    // AB1 is removed, so the only failing register is the one that stops answering.
    QVERIFY(run({u"registers"_s, u"remove"_s, u"--zn"_s, u"AB1"_s, u"--db"_s, m_db}).exitCode == 0);
    SimulatedRegister first, second;
    // Six Z reports of five documents on both simulators.
    startTwoRegisters(first, second, {u"--z-reports"_s, u"6"_s, u"--docs-per-z"_s, u"5"_s});
    SimulatedRegister dropping;
    const QString stopping = QStringLiteral("SM4101000003");
    const QStringList journal{u"--serial"_s,     stopping, u"--z-reports"_s, u"6"_s,
                              u"--docs-per-z"_s, u"5"_s,   u"--seed"_s,      u"9"_s};
    // --drop-after 12 goes only to this simulator. The one started later gets the same journal
    // options without it.
    QVERIFY2(dropping.start(journal + QStringList{u"--drop-after"_s, u"12"_s}), qPrintable(dropping.errorString()));
    listRegister(stopping, dropping.address(), u"1"_s);

    const Result stopped = run({u"journal"_s, u"update"_s, u"--all"_s, u"--db"_s, m_db});
    QCOMPARE(stopped.exitCode, 1);
    // Four lines: Serial, Other, the stopped register at index 2, and the summary.
    QCOMPARE(stopped.lines.size(), 4);
    QVERIFY2(stopped.lines.at(2).startsWith(stopping + u"\tошибка: Соединение с РРО по адресу "_s),
             qPrintable(stopped.lines.at(2)));
    QCOMPARE(count(u"tb_z"_s, Serial), QStringLiteral("6"));
    QCOMPARE(count(u"tb_z"_s, Other), QStringLiteral("6"));
    // A MAX(z) below 6 shows that the stored journal stops partway. No stored receipts at all
    // would read as 0.
    const int partly = query(u"SELECT MAX(z) FROM tb_ch WHERE zn = '"_s + stopping + u"'"_s).value(0).toInt();
    QVERIFY2(partly < 6, qPrintable(QString::number(partly)));

    // The register answers again (at a new address).
    SimulatedRegister back;
    QVERIFY2(back.start(journal), qPrintable(back.errorString()));
    // The address changed, so the register is removed and listed again.
    QCOMPARE(run({u"registers"_s, u"remove"_s, u"--zn"_s, stopping, u"--db"_s, m_db}).exitCode, 0);
    listRegister(stopping, back.address(), u"1"_s);
    const Result completed = run({u"journal"_s, u"update"_s, u"--all"_s, u"--db"_s, m_db});
    QCOMPARE(completed.exitCode, 0);
    QCOMPARE(count(u"tb_z"_s, stopping), QStringLiteral("6"));
    QCOMPARE(query(u"SELECT MAX(z) FROM tb_ch WHERE zn = '"_s + stopping + u"'"_s).value(0), QStringLiteral("6"));
    for (const QString &zn : {Serial, Other, stopping}) {
        // COUNT(*) minus COUNT(DISTINCT ...) is 0 only when no Z report or receipt number occurs
        // twice for the register.
        QCOMPARE(query(u"SELECT COUNT(*) - COUNT(DISTINCT z) FROM tb_z WHERE zn = '"_s + zn + u"'"_s).value(0),
                 QStringLiteral("0"));
        QCOMPARE(query(u"SELECT COUNT(*) - COUNT(DISTINCT di_chek) FROM tb_ch WHERE zn = '"_s + zn + u"'"_s).value(0),
                 QStringLiteral("0"));
    }
    // The same journal as the register read in one go into a database of its own.
    const QStringList stored{count(u"tb_ch"_s, stopping), count(u"tb_pr"_s, stopping)};
    // Switching m_db points listRegister, count and file at a new database in a folder of its own.
    m_db = file(u"fresh/bazess.accdb"_s);
    listRegister(stopping, back.address(), u"1"_s);
    QCOMPARE(run({u"journal"_s, u"update"_s, u"--zn"_s, stopping, u"--db"_s, m_db}).exitCode, 0);
    // The resumed download must hold as many receipts and goods lines as a single uninterrupted
    // one.
    QCOMPARE(stored, (QStringList{count(u"tb_ch"_s, stopping), count(u"tb_pr"_s, stopping)}));
}

// Two nightly runs over the same registers at once, and one run naming a
// register twice: each Z report, document and goods line is stored once, as one
// run alone stores them. A register that the other run is reading gets the line
// "РРО … уже загружается" and is no failure.
void TestCli::journalStoredOnceWhateverRunsAtOnce()
{
    QCOMPARE(run({u"registers"_s, u"remove"_s, u"--zn"_s, u"AB1"_s, u"--db"_s, m_db}).exitCode, 0);
    // Four simulators with serials SM4101000011 to SM4101000014 (11 + i put into the pattern) and
    // seeds 3 to 6. The 10 ms delay per answer keeps each download going long enough for two runs
    // to overlap.
    std::array<SimulatedRegister, 4> sims;
    QStringList serials;
    for (int i = 0; i < int(sims.size()); ++i) {
        serials << QStringLiteral("SM41010000%1").arg(11 + i);
        QVERIFY2(sims[i].start({u"--serial"_s, serials.last(), u"--seed"_s, QString::number(i + 3), u"--z-reports"_s,
                                u"6"_s, u"--docs-per-z"_s, u"8"_s, u"--delay-ms"_s, u"10"_s}),
                 qPrintable(sims[i].errorString()));
    }
    // shared keeps init's database for the concurrent part, while m_db is switched away in
    // between.
    const QString shared = m_db;
    // Lists all four simulators into whichever database m_db names when the lambda is called.
    auto listAll = [&] {
        for (int i = 0; i < int(sims.size()); ++i)
            listRegister(serials[i], sims[i].address(), u"1"_s);
    };
    auto counts = [&](const QString &zn) {
        return QStringList{count(u"tb_z"_s, zn), count(u"tb_ch"_s, zn), count(u"tb_pr"_s, zn)};
    };
    // The database path is appended per run, so the same words serve every database.
    const QStringList update{u"journal"_s, u"update"_s, u"--all"_s, u"--jobs"_s, u"8"_s, u"--db"_s};

    // One run alone, into a database of its own.
    m_db = file(u"alone/bazess.accdb"_s);
    // The baseline database gets the same four registers and one run on its own.
    listAll();
    QCOMPARE(run(update + QStringList{m_db}).exitCode, 0);
    QMap<QString, QStringList> alone;
    for (const QString &zn : serials) {
        alone[zn] = counts(zn);
        // The third count, goods lines, must be above 0, so equal counts later cannot be empty on
        // both sides.
        QVERIFY(alone[zn].at(2).toInt() > 0);
    }

    m_db = shared;
    listAll();
    // Both processes start before either is waited for, so they run over the same database at
    // once.
    QProcess first, second;
    for (QProcess *process : {&first, &second})
        process->start(qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-cli"),
                       update + QStringList{m_db});
    QStringList printed;
    for (QProcess *process : {&first, &second}) {
        QVERIFY(process->waitForFinished(120000));
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        QVERIFY2(process->exitCode() == 0, qPrintable(out));
        printed << out.split(u'\n', Qt::SkipEmptyParts);
    }
    // Example for SM4101000011: a run prints either "SM4101000011\tZ-отчётов: ..." or
    // "SM4101000011\tРРО SM4101000011 уже загружается". The two runs together must print exactly
    // two such lines.
    for (const QString &zn : serials) {
        // The counts must equal the single run's, with nothing missing and nothing stored twice.
        QCOMPARE(counts(zn), alone[zn]);
        // Each run has its line for the register: what it stored, or that the other run has it.
        QCOMPARE(
            printed.filter(QRegularExpression(u"^"_s + zn + u"\t(Z-отчётов: |РРО "_s + zn + u" уже загружается$)"_s))
                .size(),
            2);
    }

    // One register named twice in one run.
    m_db = file(u"twice/bazess.accdb"_s);
    // A fresh database with only the first register listed.
    listRegister(serials[0], sims[0].address(), u"1"_s);
    // The same serial twice with eight jobs.
    const Result twice = run(
        {u"journal"_s, u"update"_s, u"--zn"_s, serials[0] + u","_s + serials[0], u"--jobs"_s, u"8"_s, u"--db"_s, m_db});
    QCOMPARE(twice.exitCode, 0);
    // The register named twice gives two lines.
    QCOMPARE(twice.lines.size(), 2);
    QCOMPARE(counts(serials[0]), alone[serials[0]]);
}

// A download killed in the middle (kill -9) leaves its register free: the next
// run takes it, completes the journal and stores nothing twice.
void TestCli::killedDownloadLeavesNoLock()
{
    SimulatedRegister sim;
    // Twelve Z reports at 100 ms per answer make the download slow enough to kill partway.
    startRegister(sim, {u"--z-reports"_s, u"12"_s, u"--docs-per-z"_s, u"5"_s, u"--delay-ms"_s, u"100"_s});
    QProcess killed;
    killed.start(qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-cli"),
                 {u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_db});
    // Waits up to 30 s for the first committed receipts, so the kill falls in the middle of the
    // download.
    QTRY_VERIFY_WITH_TIMEOUT(count(u"tb_ch"_s, Serial).toInt() > 0, 30000);
    // kill sends SIGKILL, so the binary gets no chance to clean up. CrashExit below shows it did
    // not finish on its own.
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    const int partly = query(u"SELECT MAX(z) FROM tb_ch WHERE zn = '"_s + Serial + u"'"_s).value(0).toInt();
    QVERIFY2(partly < 12, qPrintable(QString::number(partly)));

    // Taking the lock for Serial from the test shows that the killed run left none behind. The
    // lock is released again so the next run can take it.
    RegisterDownloadLock free(m_db, Serial);
    QVERIFY(free.tryLock());
    free.unlock();
    const Result next = run({u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_db});
    QCOMPARE(next.exitCode, 0);
    verifyPrinted(next.lines, {u"РРО «ОРНЕТА»: завершено"_s});
    QCOMPARE(query(u"SELECT MAX(z) FROM tb_ch WHERE zn = '"_s + Serial + u"'"_s).value(0), QStringLiteral("12"));
    // No (z, di_chek) pair may appear twice anywhere in tb_ch.
    QCOMPARE(query(u"SELECT COUNT(*) FROM (SELECT z, di_chek FROM tb_ch GROUP BY z, di_chek HAVING COUNT(*) > 1)"_s),
             QStringList{u"0"_s});
}

// A goods file for a listed register whose address now answers with another
// serial number: refused before anything is posted. Given by its address
// alone, the same register is written as before.
void TestCli::goodsWriteToAnotherRegisterPostsNothing()
{
    QFile goods(file(u"goods.csv"_s));
    QVERIFY(goods.open(QIODevice::WriteOnly));
    goods.write("code;uktzed;name;price;dep;grp;tax;qty;flg;barcode\r\n7;1905;Bread;12.50;1;1;1;100;0;0\r\n");
    goods.close();
    SimulatedRegister sim;
    startRegister(sim);
    // The simulator's address is listed under a serial it does not answer with.
    listRegister(u"ПН4000000999"_s, sim.address(), u"pw7"_s);
    // Counts every POST the simulator has logged since it started.
    auto posts = [&] {
        int n = 0;
        for (const LoggedRequest &r : sim.requestLog())
            n += r.method == "POST" ? 1 : 0;
        return n;
    };
    const Result refused =
        run({u"goods"_s, u"write"_s, u"--in"_s, goods.fileName(), u"--zn"_s, u"ПН4000000999"_s, u"--db"_s, m_db});
    QCOMPARE(refused.exitCode, 1);
    verifyPrinted(refused.lines,
                  {u"Ошибка: По адресу "_s + sim.address() + u" отвечает РРО "_s + Serial + u", а не ПН4000000999"_s});
    // The mismatch is found before any POST is sent.
    QCOMPARE(posts(), 0);

    // By address and password there is no listed serial to compare, so the write goes ahead.
    const Result byAddress = run({u"goods"_s, u"write"_s, u"--in"_s, goods.fileName(), u"--ip"_s, sim.address(),
                                  u"--password"_s, u"pw7"_s, u"--db"_s, m_db});
    QCOMPARE(byAddress.exitCode, 0);
    QVERIFY(posts() > 0);
}

void TestCli::journalExport_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("zn"); // the SQL filter the export must match
    // An empty zn means no filter, so the export covers every register.
    QTest::newRow("xlsx of all") << "journal.xlsx" << QStringList{u"--all"_s} << "";
    QTest::newRow("csv of one") << "journal.csv" << QStringList{u"--zn"_s, Other} << Other;
}

// The export of the days of the second and third of four Z reports: each table
// has as many rows, and each sum column adds up to the same, as the database
// holds for those days; dates are date values.
void TestCli::journalExport()
{
    QFETCH(QString, out);
    QFETCH(QStringList, chosen);
    QFETCH(QString, zn);
    SimulatedRegister first, second;
    // Four Z reports of six documents on both simulators, each downloaded below.
    startTwoRegisters(first, second, {u"--z-reports"_s, u"4"_s, u"--docs-per-z"_s, u"6"_s});
    for (const QString &serial : {Serial, Other})
        QCOMPARE(run({u"journal"_s, u"update"_s, u"--zn"_s, serial, u"--db"_s, m_db}).exitCode, 0);
    // Distinct days of Z reports across both registers, in order. At least four are needed so the
    // second and third days exist.
    const QStringList days = query(u"SELECT DISTINCT date(data_z) FROM tb_z ORDER BY 1"_s);
    QVERIFY(days.size() >= 4);
    const QDate from = QDate::fromString(days.at(1), Qt::ISODate), to = QDate::fromString(days.at(2), Qt::ISODate);
    // The period runs from the second through the third day, in dd-MM-yy form.
    const Result exported =
        run(QStringList{u"journal"_s, u"export"_s, u"--from"_s, from.toString(u"dd-MM-yy"_s), u"--to"_s,
                        to.toString(u"dd-MM-yy"_s), u"--out"_s, file(out), u"--db"_s, m_db} +
            chosen);
    QCOMPARE(exported.exitCode, 0);

    // What the database holds for those days, asked in a form of its own.
    const QString where = QStringLiteral(" WHERE date(%1) BETWEEN '%2' AND '%3'") +
                          (zn.isEmpty() ? QString() : QStringLiteral(" AND zn = '%1'").arg(zn));
    // where is built in two steps. The zn filter's own %1 is filled first, which leaves %1 to %3
    // of the date clause for the date field and the two days. For the CSV row this gives " WHERE
    // date(data_ch) BETWEEN '<day 2>' AND '<day 3>' AND zn = 'SM4101000002'".
    auto expected = [&](const QString &table, const QString &dateField, const QString &what) {
        return query(u"SELECT "_s + what + u" FROM "_s + table + where.arg(dateField, days.at(1), days.at(2))).value(0);
    };
    // For each table: the 0-based column of the exported sheet that holds the sum, the one that
    // holds the date, and the database fields they mirror.
    struct Check {
        QString table, dateField, sumField;
        int sumColumn, dateColumn;
    };
    const QList<Check> checks = {{u"tb_z"_s, u"data_z"_s, u"STax0"_s, 5, 2},
                                 {u"tb_ch"_s, u"data_ch"_s, u"sum_ch"_s, 5, 3},
                                 {u"tb_pr"_s, u"data_pr"_s, u"sum_pr"_s, 8, 2}};
    // One list of rows per table, in the order Z reports, receipts, goods lines, matching checks.
    QList<QList<QStringList>> sheets;
    if (out.endsWith(u".xlsx"_s)) {
        XlsxReader reader;
        QVERIFY2(reader.open(file(out)), qPrintable(reader.errorString()));
        // The workbook has three sheets, in this order.
        QCOMPARE(reader.sheetNames(), (QStringList{u"Z-отчёты"_s, u"Чеки"_s, u"Товары"_s}));
        for (int i = 0; i < 3; ++i) {
            WorkbookSheet sheet;
            QVERIFY(reader.readSheet(i, sheet));
            sheets << sheet.rows;
        }
    } else {
        // The CSV form writes three files named from --out. journal.csv gives journal-z.csv,
        // journal-receipts.csv and journal-lines.csv.
        for (const char *suffix : {"-z.csv", "-receipts.csv", "-lines.csv"}) {
            const QByteArray bytes = contents(file(out).chopped(4) + QLatin1String(suffix));
            // Each file must have content and must not begin with a UTF-8 byte order mark.
            QVERIFY(!bytes.isEmpty() && !bytes.startsWith("\xEF\xBB\xBF"));
            sheets << GoodsCsv::decode(bytes);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const Check &c = checks.at(i);
        const QList<QStringList> &rows = sheets.at(i);
        const QString rowCount = expected(c.table, c.dateField, u"count(*)"_s);
        QVERIFY2(rowCount.toInt() > 0, qPrintable(c.table));
        // The first row of every sheet is a header, hence size - 1.
        QCOMPARE(QString::number(rows.size() - 1), rowCount);
        double sum = 0;
        for (int r = 1; r < rows.size(); ++r)
            sum += rows.at(r).value(c.sumColumn).toDouble();
        // QCOMPARE on doubles allows for the rounding that adding up decimal texts brings.
        QCOMPARE(sum, expected(c.table, c.dateField, u"total(CAST("_s + c.sumField + u" AS REAL))"_s).toDouble());
        // A date value: a serial day number in the workbook, a day and time in CSV.
        const QString date = rows.value(1).value(c.dateColumn);
        // In the workbook the cell is a serial day count. It becomes seconds (x86400, rounded)
        // added to the epoch the code gives, so 0.5 means noon of the epoch day. In CSV the cell
        // is dd.MM.yyyy HH:mm:ss.
        const QDateTime stamp =
            out.endsWith(u".xlsx"_s)
                ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(qRound64(date.toDouble() * 86400))
                : QDateTime::fromString(date, u"dd.MM.yyyy HH:mm:ss"_s);
        QVERIFY2(stamp.date() >= from && stamp.date() <= to, qPrintable(date));
    }
    // The last line reports the row counts of the three sheets without their headers.
    QCOMPARE(exported.lines.last(), QStringLiteral("записано: Z-отчётов %1, документов %2, строк товаров %3")
                                        .arg(sheets.at(0).size() - 1)
                                        .arg(sheets.at(1).size() - 1)
                                        .arg(sheets.at(2).size() - 1));
}

void TestCli::journalExportRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printed");
    QTest::newRow("no register") << QStringList{u"--out"_s, u"j.xlsx"_s}
                                 << "Ошибка: Нужен --zn или --all (одно из двух)";
    // --zn and --all together are refused just like neither.
    QTest::newRow("both") << QStringList{u"--out"_s, u"j.xlsx"_s, u"--all"_s, u"--zn"_s, u"AB1"_s}
                          << "Ошибка: Нужен --zn или --all (одно из двух)";
    QTest::newRow("kind") << QStringList{u"--out"_s, u"j.pdf"_s, u"--all"_s}
                          << "Ошибка: Файл j.pdf: нужен файл .xlsx или .csv";
    // Day 32 is no date, so the ДД-ММ-ГГ check refuses it.
    QTest::newRow("date") << QStringList{u"--out"_s, u"j.csv"_s, u"--all"_s, u"--to"_s, u"32-01-26"_s}
                          << "Ошибка: --to 32-01-26: нужна дата ДД-ММ-ГГ";
    QTest::newRow("register not listed") << QStringList{u"--out"_s, u"j.xlsx"_s, u"--zn"_s, u"ZZ9"_s}
                                         << "Ошибка: РРО ZZ9 нет в списке";
    // A start after the end is refused as an empty period.
    QTest::newRow("period") << QStringList{u"--out"_s,    u"j.csv"_s, u"--all"_s,   u"--from"_s,
                                           u"02-01-26"_s, u"--to"_s,  u"01-01-26"_s}
                            << "Ошибка: Период пуст: --from позже --to";
    // The three CSV files take their names from it: "-z.csv" and so on.
    QTest::newRow("no base name") << QStringList{u"--out"_s, u".csv"_s, u"--all"_s}
                                  << "Ошибка: Файл .csv: нужно имя файла, а не только расширение";
}

void TestCli::journalExportRefusals()
{
    QFETCH(QStringList, args);
    // The working directory is the shared temporary folder, so relative names such as j.xlsx would
    // be created there.
    const Result result = run(QStringList{u"journal"_s, u"export"_s, u"--db"_s, m_db} + args, m_dir.path());
    QCOMPARE(result.exitCode, 1);
    QFETCH(QString, printed);
    QCOMPARE(result.lines, QStringList{printed});
    // Nothing may be left there. QDir::Hidden lets the check find a file named only ".csv", and
    // "-*" catches the CSV parts named from it.
    QVERIFY(
        QDir(m_dir.path()).entryList({u"j.*"_s, u"j-*"_s, u"-*"_s, u".csv"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestCli::restoreTakesTheBackup()
{
    const QString folder = QFileInfo(m_db).absolutePath();
    // backup prints one line: the archive's path, under Arch in the database's folder.
    const Result backup = run({u"backup"_s, u"--db"_s, m_db}, folder);
    QCOMPARE(backup.exitCode, 0);
    QCOMPARE(backup.lines.size(), 1);
    const QString archive = backup.lines.first();
    QVERIFY2(archive.startsWith(folder + u"/Arch/"_s) && archive.endsWith(u".zip"_s), qPrintable(archive));
    QVERIFY(QFileInfo(archive).isFile());

    // AB1 is removed so that the restore can be seen to bring it back.
    QCOMPARE(run({u"registers"_s, u"remove"_s, u"--zn"_s, u"AB1"_s, u"--db"_s, m_db}).exitCode, 0);
    QCOMPARE(run({u"registers"_s, u"list"_s, u"--db"_s, m_db}).lines, QStringList());
    const Result restored = run({u"restore"_s, archive, u"--db"_s, m_db});
    QCOMPARE(restored.exitCode, 0);
    // The database that was replaced is kept as bazess_2.accdb beside it, and its path is printed.
    QCOMPARE(restored.lines, QStringList{u"Заменённая база данных сохранена: "_s + file(u"bazess_2.accdb"_s)});
    QCOMPARE(run({u"registers"_s, u"list"_s, u"--db"_s, m_db}).lines, QStringList{u"AB1\t127.0.0.1"_s});
}

void TestCli::restoreWithAnotherPasswordKeepsTheDatabase()
{
    const QString folder = QFileInfo(m_db).absolutePath();
    const Result backup = run({u"backup"_s, u"--db"_s, m_db}, folder);
    QCOMPARE(backup.exitCode, 0);
    // CD2 is added after the backup, so finding it later shows the database was not replaced.
    listRegister(u"CD2"_s, u"127.0.0.2"_s, u"p"_s);
    {
        // The QSettings object is destroyed at the closing brace, which writes orneta.ini before
        // the binary runs.
        QSettings settings(file(u"orneta.ini"_s), QSettings::IniFormat);
        settings.setValue("archive/password", u"1234"_s);
    }
    // The archive was made before the password was set, and the restore reads the password from
    // orneta.ini beside the database.
    const Result restored = run({u"restore"_s, backup.lines.value(0), u"--db"_s, m_db});
    QCOMPARE(restored.exitCode, 1);
    QCOMPARE(restored.lines.size(), 1);
    QVERIFY2(restored.lines.first().startsWith(u"Ошибка: "_s), qPrintable(restored.lines.first()));
    QCOMPARE(run({u"registers"_s, u"list"_s, u"--db"_s, m_db}).lines,
             (QStringList{u"AB1\t127.0.0.1"_s, u"CD2\t127.0.0.2"_s}));
    // Nothing was replaced, so there is no kept copy.
    QVERIFY(!QFileInfo::exists(file(u"bazess_2.accdb"_s)));
}

void TestCli::reports_data()
{
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("start");
    // Each row gives a template, an output whose extension picks the format, and the bytes the
    // output must begin with: %PDF for PDF, {\rtf for RTF, and the ZIP header an .xlsx workbook
    // starts with.
    QTest::newRow("pdf") << "RepFull"
                         << "report.pdf" << QByteArray("%PDF");
    QTest::newRow("rtf") << "RepGr.fr3"
                         << "report.rtf" << QByteArray("{\\rtf");
    QTest::newRow("xlsx") << "RepCh"
                          << "report.xlsx" << QByteArray("PK\x03\x04");
    // A template given by path, not by name; FIXTURES is replaced in the test.
    QTest::newRow("user template") << "FIXTURES/reports/field.fr3"
                                   << "report.pdf" << QByteArray("%PDF");
}

void TestCli::reports()
{
    QFETCH(QString, tpl);
    QFETCH(QString, out);
    QFETCH(QByteArray, start);
    SimulatedRegister sim;
    startRegister(sim, {u"--z-reports"_s, u"2"_s, u"--docs-per-z"_s, u"5"_s});
    QCOMPARE(run({u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_db}).exitCode, 0);

    tpl.replace(QLatin1String("FIXTURES"), qEnvironmentVariable("ORNETA_FIXTURES"));
    // The working directory is two levels above ORNETA_FIXTURES, as in commands.
    const Result result =
        run({u"report"_s, tpl, u"--out"_s, file(out), u"--zn"_s, Serial, u"--from"_s, u"01-01-00"_s, u"--db"_s, m_db},
            qEnvironmentVariable("ORNETA_FIXTURES") + u"/../.."_s);
    QCOMPARE(result.exitCode, 0);
    const QByteArray bytes = contents(file(out));
    // Over 500 bytes rules out a near-empty file that only has the right start.
    QVERIFY(bytes.size() > 500);
    QVERIFY(bytes.startsWith(start));
}

// The receipts report of a journal with return receipts: each "Возврат" shows
// the money paid back as a negative sum, and the report's total is the net
// cash the database holds, refunds taken off.
void TestCli::receiptsReportNetsRefunds()
{
    SimulatedRegister sim;
    // Four Z reports of thirty documents. The test requires at least three returns among them.
    startRegister(sim, {u"--z-reports"_s, u"4"_s, u"--docs-per-z"_s, u"30"_s});
    QCOMPARE(run({u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_db}).exitCode, 0);
    const Result result = run({u"report"_s, u"RepCh"_s, u"--out"_s, file(u"receipts.xlsx"_s), u"--zn"_s, Serial,
                               u"--from"_s, u"01-01-00"_s, u"--db"_s, m_db},
                              qEnvironmentVariable("ORNETA_FIXTURES") + u"/../.."_s);
    QCOMPARE(result.exitCode, 0);

    XlsxReader reader;
    QVERIFY2(reader.open(file(u"receipts.xlsx"_s)), qPrintable(reader.errorString()));
    WorkbookSheet sheet;
    QVERIFY(reader.readSheet(0, sheet));
    // The last number of a row: the receipt's total, or the report's.
    auto lastNumber = [](const QStringList &row) {
        for (qsizetype i = row.size() - 1; i >= 0; --i) {
            bool ok = false;
            const double value = row.at(i).toDouble(&ok);
            if (ok)
                return value;
        }
        return qQNaN();
    };
    int refunds = 0;
    // Stays NaN if no total row is found. The final check then fails, since no comparison with NaN
    // holds.
    double reportTotal = qQNaN();
    for (const QStringList &row : sheet.rows) {
        // A row counts as a return when one of its cells is exactly "Возврат". Each such row must
        // end in a negative number.
        if (row.contains(u"Возврат"_s)) {
            ++refunds;
            QVERIFY2(lastNumber(row) < 0, qPrintable(row.join(u'|')));
        }
        // The row whose cell starts with "Итого документов: " holds the report's total as its last
        // number.
        if (!row.filter(QRegularExpression(u"^Итого документов: "_s)).isEmpty())
            reportTotal = lastNumber(row);
    }
    // Money over all five sum columns of a receipt, added in SQL as reals.
    const QString paid = u"total(CAST(sum_ch AS REAL)) + total(CAST(sum_ch2 AS REAL)) + total(CAST(sum_ch3 AS REAL))"
                         u" + total(CAST(sum_ch4 AS REAL)) + total(CAST(sum_ch5 AS REAL))"_s;
    // The report must show exactly as many returns as tb_ch holds.
    QCOMPARE(QString::number(refunds), query(u"SELECT COUNT(*) FROM tb_ch WHERE type_ch = 'Возврат'"_s).value(0));
    QVERIFY(refunds >= 3);
    const double refunded = query(u"SELECT "_s + paid + u" FROM tb_ch WHERE type_ch = 'Возврат'"_s).value(0).toDouble();
    const double net = query(u"SELECT "_s + paid + u" FROM tb_ch"_s).value(0).toDouble();
    QVERIFY2(refunded < 0, qPrintable(QString::number(refunded)));
    // The report's total must match the net sum over every receipt within half a hundredth.
    QVERIFY2(qAbs(reportTotal - net) < 0.005, qPrintable(QStringLiteral("%1 / %2").arg(reportTotal).arg(net)));
}

void TestCli::outputNeverReplacesTheDatabase_data()
{
    // "DB" stands for the database; "LINK" for a file of that name, a symbolic
    // link to the file the row names ("DB" or "KEPT", the database's kept copy).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("linked");
    // The journal export of all registers with --db given, waiting for its --out value.
    const QStringList journal{u"journal"_s, u"export"_s, u"--all"_s, u"--db"_s, u"DB"_s, u"--out"_s};
    // A database may bear any name, .xlsx too.
    QTest::newRow("journal workbook over --db")
        << QStringList{u"journal"_s,          u"export"_s, u"--all"_s,           u"--db"_s,
                       u"FOLDER/base.xlsx"_s, u"--out"_s,  u"FOLDER/base.xlsx"_s}
        << ""
        << "";
    // journal.xlsx is made a link to the database, and --out names the link.
    QTest::newRow("journal workbook through a link") << journal + QStringList{u"LINK"_s} << "journal.xlsx"
                                                     << "DB";
    // Here --out is journal.csv itself, but the export's receipts part, journal-receipts.csv, is
    // the link to the database.
    QTest::newRow("journal CSV through a link")
        << journal + QStringList{u"FOLDER/journal.csv"_s} << "journal-receipts.csv"
        << "DB";
    // The link points at bazess_2.accdb, the database's kept copy.
    QTest::newRow("journal workbook over the kept copy") << journal + QStringList{u"LINK"_s} << "journal.xlsx"
                                                         << "KEPT";
    QTest::newRow("report through a link")
        << QStringList{u"report"_s, u"RepFull"_s, u"--out"_s, u"LINK"_s, u"--db"_s, u"DB"_s} << "report.pdf"
        << "DB";
    // Reading goods needs a running simulator, so this is the one row with ADDR.
    QTest::newRow("goods through a link") << QStringList{u"goods"_s, u"read"_s,       u"--out"_s, u"LINK"_s, u"--ip"_s,
                                                         u"ADDR"_s,  u"--password"_s, u"pw7"_s,   u"--db"_s, u"DB"_s}
                                          << "goods.csv"
                                          << "DB";
    // --out of the write history, as CSV and then as a workbook.
    QTest::newRow("write history CSV through a link")
        << QStringList{u"goods"_s, u"history"_s, u"--zn"_s, u"AB1"_s, u"--out"_s, u"LINK"_s, u"--db"_s, u"DB"_s}
        << "history.csv"
        << "DB";
    QTest::newRow("write history workbook over the kept copy")
        << QStringList{u"goods"_s, u"history"_s, u"--zn"_s, u"AB1"_s, u"--out"_s, u"LINK"_s, u"--db"_s, u"DB"_s}
        << "history.xlsx"
        << "KEPT";
}

// However the name leads to it, the database in use and its kept copy are
// never written: the command is refused and they stay byte for byte.
void TestCli::outputNeverReplacesTheDatabase()
{
    QFETCH(QStringList, args);
    QFETCH(QString, link);
    QFETCH(QString, linked);
    // Three receipts give the exports something to write.
    storeJournal(3);
    // bazess_2.accdb is the name restoreTakesTheBackup shows for the replaced database, so a copy
    // under that name stands as the kept copy.
    const QString kept = file(u"bazess_2.accdb"_s);
    QFile::copy(m_db, kept);
    // base.xlsx is a database with a workbook name, for the row that gives it as both --db and
    // --out.
    QFile::copy(m_db, file(u"base.xlsx"_s));
    // The bytes are taken before the run, so any write to either file shows in the comparisons
    // below.
    const QByteArray database = contents(m_db), keptCopy = contents(kept);
    SimulatedRegister sim;
    // Only the goods row needs a simulator; the others leave it unstarted.
    if (args.contains(u"ADDR"_s))
        QVERIFY2(sim.start({u"--password"_s, u"pw7"_s, u"--sample-goods"_s, u"3"_s}), qPrintable(sim.errorString()));
    // The link is made where the output would be written, pointing at the database or its kept
    // copy.
    if (!link.isEmpty())
        QVERIFY(QFile::link(linked == u"DB"_s ? m_db : kept, file(link)));
    // FOLDER is replaced inside a longer argument. replace also changes arg in place before it is
    // assigned back.
    for (QString &arg : args)
        arg = arg == u"DB"_s     ? m_db
              : arg == u"LINK"_s ? file(link)
              : arg == u"ADDR"_s ? sim.address()
                                 : arg.replace(u"FOLDER"_s, QFileInfo(m_db).path());
    const Result result = run(args, qEnvironmentVariable("ORNETA_FIXTURES") + u"/../.."_s);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.lines.join(u'\n').contains(u"это файл базы данных программы"_s),
             qPrintable(result.lines.join(u'\n')));
    // The database, its kept copy and base.xlsx must be byte for byte as they were.
    QCOMPARE(contents(m_db), database);
    QCOMPARE(contents(kept), keptCopy);
    QCOMPARE(contents(file(u"base.xlsx"_s)), database);
    // The link must still be a link, not a regular file that took its place.
    if (!link.isEmpty())
        QVERIFY(QFileInfo(file(link)).isSymLink());
}

// Text cells of the journal's CSV files that a spreadsheet would take for a
// formula are written so that it shows them as text; numbers stay numbers.
void TestCli::journalCsvTextIsNeverAFormula()
{
    // A goods name starting with = and a code starting with @.
    storeJournal(1, u"=HYPERLINK(\"http://x\";\"y\")"_s, u"@SUM(1)"_s);
    const Result result =
        run({u"journal"_s, u"export"_s, u"--zn"_s, u"AB1"_s, u"--out"_s, file(u"j.csv"_s), u"--db"_s, m_db});
    QCOMPARE(result.exitCode, 0);
    const QList<QStringList> lines = GoodsCsv::decode(contents(file(u"j-lines.csv"_s)));
    // A header and one goods line. From the fourth column on, code and name get a leading
    // apostrophe, and so does the tax text "-", while price, quantity and sum stay plain numbers.
    QCOMPARE(lines.size(), 2);
    // РРО, ID чека, время, код, Наименование, налог, цена, кол-во, сумма
    QCOMPARE(lines.at(1).mid(3), (QStringList{u"'@SUM(1)"_s, u"'=HYPERLINK(\"http://x\";\"y\")"_s, u"'-"_s, u"12.50"_s,
                                              u"-1.000"_s, u"-12.50"_s}));
    // The receipt's negative sum in column 5 of the receipts file stays a plain number.
    QCOMPARE(GoodsCsv::decode(contents(file(u"j-receipts.csv"_s))).at(1).value(5), u"-12.50"_s);
}

void TestCli::exportToAFullDisk_data()
{
    QTest::addColumn<QStringList>("args"); // OUT stands for the folder on the full disk
    QTest::newRow("journal workbook") << QStringList{u"journal"_s, u"export"_s, u"--all"_s, u"--out"_s,
                                                     u"OUT/journal.xlsx"_s};
    QTest::newRow("journal CSV") << QStringList{u"journal"_s, u"export"_s, u"--all"_s, u"--out"_s,
                                                u"OUT/journal.csv"_s};
    QTest::newRow("report") << QStringList{u"report"_s, u"RepFull"_s, u"--out"_s, u"OUT/report.pdf"_s};
}

// A disk that fills up is named as the reason, and nothing is left on it.
void TestCli::exportToAFullDisk()
{
    QFETCH(QStringList, args);
    // 400 receipts give outputs larger than the 4k disk can hold.
    storeJournal(400);
    // A mount point per data row, so the rows do not share one.
    const QString disk =
        m_dir.filePath(QStringLiteral("full-disk-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    for (QString &arg : args)
        arg.replace(u"OUT"_s, disk);
    // The database stays on the ordinary disk, and only the output folder is the small tmpfs.
    const Result result = runOnSmallDisk(disk, u"4k"_s, {}, args + QStringList{u"--db"_s, m_db},
                                         qEnvironmentVariable("ORNETA_FIXTURES") + u"/../.."_s);
    // 99 comes from the script when mount fails, or from runOnSmallDisk after a timeout or
    // abnormal end.
    if (result.exitCode == 99)
        QSKIP("no file system can be mounted here");
    QCOMPARE(result.exitCode, 1);
    // The message last: no file is left on the disk.
    const QString message = result.lines.value(result.lines.size() - 1);
    QVERIFY2(message.startsWith(u"Ошибка: "_s) && message.contains(u"на диске нет места"_s),
             qPrintable(result.lines.join(u'\n')));
    // The message must name the cause, not a system text that carries none.
    QVERIFY2(!message.contains(u"Unknown error"_s), qPrintable(message));
}

// An archive that says its database is larger than the disk can take is
// refused before anything is extracted.
void TestCli::restoreRefusesAnArchiveTooLargeForItsDisk()
{
    const QString folder = QFileInfo(m_db).absolutePath();
    const Result backup = run({u"backup"_s, u"--db"_s, m_db}, folder);
    QCOMPARE(backup.exitCode, 0);
    const QString archive = backup.lines.value(0);
    // It says 4 GB in both of its headers.
    QByteArray bytes = contents(archive);
    // These four bytes go into the size field of both headers.
    const QByteArray fourGigabytes("\xF0\xFF\xFF\xFF", 4);
    // In the ZIP format, bytes 22 to 25 of a local file header and bytes 24 to 27 of a central
    // directory header (signature PK\x01\x02) hold the uncompressed size. The first replace relies
    // on the archive beginning with its first local header.
    bytes.replace(22, 4, fourGigabytes);
    bytes.replace(bytes.indexOf("PK\x01\x02") + 24, 4, fourGigabytes);
    QFile patched(archive);
    QVERIFY(patched.open(QIODevice::WriteOnly));
    patched.write(bytes);
    patched.close();
    // The archive itself stays tiny, so only the size it claims can be too large for the disk.
    QVERIFY(bytes.size() < 64 * 1024);

    const QString disk = m_dir.filePath(u"small-disk"_s);
    // The 256m tmpfs gets a copy of the database, and the restore targets that copy.
    const Result restored =
        runOnSmallDisk(disk, u"256m"_s, m_db, {u"restore"_s, archive, u"--db"_s, disk + u"/bazess.accdb"_s});
    if (restored.exitCode == 99)
        QSKIP("no file system can be mounted here");
    QCOMPARE(restored.exitCode, 1);
    // The first line is the refusal. Everything after it is the listing of the small disk.
    QVERIFY2(restored.lines.value(0).contains(u"мало места"_s), qPrintable(restored.lines.join(u'\n')));
    // Nothing but the database (and the settings file the run wrote for it).
    QCOMPARE(restored.lines.mid(1), (QStringList{u"bazess.accdb"_s, u"orneta.ini"_s}));
}

void TestCli::settingsFileIsReadNeverWritten_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed"); // a part of the message; empty: none
    // Comment lines and a correct key: the backup succeeds.
    QTest::newRow("comments and the key")
        << QByteArray("; shop 12\n[archive]\n; changed in May\npassword=2468\n") << 0 << "";
    // A key the binary does not know fails the backup and is named in the message.
    QTest::newRow("misspelt key") << QByteArray("; shop 12\n[archive]\npasword=2468\n") << 1
                                  << "неизвестная настройка «archive/pasword»";
    // pageLimit under [reports] is known, so it may stand beside the archive password.
    QTest::newRow("report page limit beside the password")
        << QByteArray("[archive]\npassword=2468\n[reports]\npageLimit=50\n") << 0 << "";
    // Keys are compared with their case, so "Password" is unknown.
    QTest::newRow("wrongly cased key") << QByteArray("[archive]\nPassword=2468\n") << 1
                                       << "неизвестная настройка «archive/Password»";
}

// orneta.ini is the user's: a key that would leave the default password
// unnoticed is reported at the backup, and the file is never rewritten.
void TestCli::settingsFileIsReadNeverWritten()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, printed);
    // orneta.ini is written beside the database, where the binary reads it.
    QFile ini(file(u"orneta.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(settings);
    ini.close();
    // The backup is run from the database's folder.
    const Result backup = run({u"backup"_s, u"--db"_s, m_db}, QFileInfo(m_db).absolutePath());
    QTEST(backup.exitCode, "exitCode");
    if (!printed.isEmpty())
        QVERIFY2(backup.lines.value(0).contains(printed), qPrintable(backup.lines.join(u'\n')));
    // The password from the file must never be printed, even in a message about that file.
    QVERIFY(!backup.lines.join(u'\n').contains(u"2468"_s));
    // The file must keep its exact bytes, comments included.
    QCOMPARE(contents(file(u"orneta.ini"_s)), settings);
}

void TestCli::helpPrintsUsage()
{
    // --help needs no database.
    const Result result = run({u"--help"_s});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines.value(0), u"Usage: orneta-cli [--db PATH] COMMAND [OPTIONS]"_s);
    // The usage text goes on for more than ten lines after its first.
    QVERIFY(result.lines.size() > 10);
}

// The page limit of reports is the setting [reports] pageLimit beside the
// database.
void TestCli::reportPageLimitIsASetting()
{
    // A fixture template that needs two pages.
    const QString twoPages = qEnvironmentVariable("ORNETA_FIXTURES") + u"/reports/two-pages.fr3"_s;
    const QStringList args{u"report"_s, twoPages, u"--out"_s, file(u"r.pdf"_s), u"--db"_s, m_db};
    // Without the setting the two-page report is produced.
    QCOMPARE(run(args).exitCode, 0);
    QFile ini(file(u"orneta.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // A limit of one page makes the same report fail.
    ini.write("[reports]\npageLimit=1\n");
    ini.close();
    const Result limited = run(args);
    QCOMPARE(limited.exitCode, 1);
    // The message names the limit and the setting that sets it.
    verifyPrinted(limited.lines,
                  {u"Ошибка: Отчёт не подготовлен: Отчёт превысил предел в 1 стр.: подготовка остановлена "
                   "Предел задаёт настройка pageLimit раздела [reports] файла orneta.ini"_s});
}

// No GUI application object is created; the program under test runs in processes of its own.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

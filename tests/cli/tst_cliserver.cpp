#include "BothEngines.h"
#include "EveryTable.h"
#include "SimulatedRegister.h"
#include "ThrowawayServer.h"
#include "db/Database.h"
#include "db/ServerConnection.h"
#include "goods/WorkbookSheet.h"
#include "goods/XlsxReader.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// orneta-cli run as a process on a PostgreSQL server (the throwaway one of the
// tests, a database of its own for each test): the register list and the
// journal download store there what they store in a file, and a server that
// cannot be reached says so.
class TestCliServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void registersOnTheServer();
    void journalMatchesTheFile();
    void twoRunsAtOnceStoreEachRowOnce();
    void exportsAndReportsMatchTheFile();
    void unreachableServer();
    void settingChoosesTheServer();
    void dbCopyBothWays();
    void serverArchiveRestoresToBothEngines();

private:
    struct Result {
        int exitCode;
        QStringList lines;
    };
    Result run(const QStringList &args, const QString &program = {}, const QString &folder = {});
    // orneta-cli copied into a folder of the test, so that its settings
    // (bazes/orneta.ini) are the test's own.
    QString programOfItsOwn();
    // Rows of a journal table for one register on the test's server database.
    qint64 serverCount(const QString &table, const QString &zn);
    // Starts two simulated registers with the journal options: Serial with the
    // password "pw7" and Other, and lists them in each of `databases`.
    void startTwoRegisters(SimulatedRegister &first, SimulatedRegister &second, const QStringList &journal,
                           const QStringList &databases);

    QTemporaryDir m_dir;
    QString m_url; // the test's database on the server
};

namespace
{
const QString Serial = QStringLiteral("SM4101000001");
const QString Other = QStringLiteral("SM4101000002");
QString cli()
{
    return qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-cli");
}
} // namespace

TestCliServer::Result TestCliServer::run(const QStringList &args, const QString &program, const QString &folder)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program.isEmpty() ? cli() : program, args);
    if (!process.waitForFinished(120000))
        return {-1, {}};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitCode(), out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

QString TestCliServer::programOfItsOwn()
{
    const QString bin = m_dir.filePath(u"bin"_s);
    if (!QDir().mkpath(bin + u"/bazes"_s))
        return {};
    const QString program = bin + u"/orneta-cli"_s;
    QFile::remove(program);
    return QFile::copy(cli(), program) ? program : QString();
}

qint64 TestCliServer::serverCount(const QString &table, const QString &zn)
{
    ServerConnection server(ServerUrl::parse(m_url));
    return server.exec(u"SELECT count(*) FROM %1 WHERE zn = $1"_s.arg(table), {zn}).value(0).value(0).toLongLong();
}

void TestCliServer::startTwoRegisters(SimulatedRegister &first, SimulatedRegister &second, const QStringList &journal,
                                      const QStringList &databases)
{
    QVERIFY2(first.start(QStringList{u"--password"_s, u"pw7"_s} + journal), qPrintable(first.errorString()));
    QVERIFY2(second.start(QStringList{u"--serial"_s, Other, u"--seed"_s, u"5"_s} + journal),
             qPrintable(second.errorString()));
    for (const QString &db : databases) {
        QCOMPARE(run({u"registers"_s, u"add"_s, u"--zn"_s, Serial, u"--ip"_s, first.address(), u"--password"_s,
                      u"pw7"_s, u"--db"_s, db})
                     .exitCode,
                 0);
        QCOMPARE(run({u"registers"_s, u"add"_s, u"--zn"_s, Other, u"--ip"_s, second.address(), u"--password"_s, u"1"_s,
                      u"--db"_s, db})
                     .exitCode,
                 0);
    }
}

void TestCliServer::init()
{
    m_url = BothEngines::emptyServerDatabase();
}

void TestCliServer::registersOnTheServer()
{
    const Result added = run({u"registers"_s, u"add"_s, u"--zn"_s, u"AB1"_s, u"--ip"_s, u"10.0.0.1:8080"_s,
                              u"--password"_s, u"secret1"_s, u"--db"_s, m_url});
    QVERIFY2(added.exitCode == 0, qPrintable(added.lines.join(u'\n')));
    QCOMPARE(run({u"registers"_s, u"add"_s, u"--zn"_s, u"CD2"_s, u"--ip"_s, u"10.0.0.2"_s, u"--password"_s, u"2"_s,
                  u"--db"_s, m_url})
                 .exitCode,
             0);
    const Result twice = run({u"registers"_s, u"add"_s, u"--zn"_s, u"AB1"_s, u"--ip"_s, u"10.0.0.3"_s, u"--password"_s,
                              u"3"_s, u"--db"_s, m_url});
    QCOMPARE(twice.exitCode, 1);
    QVERIFY2(twice.lines.contains(u"Ошибка: РРО AB1 уже есть в списке"_s), qPrintable(twice.lines.join(u'\n')));
    QCOMPARE(run({u"registers"_s, u"remove"_s, u"--zn"_s, u"CD2"_s, u"--db"_s, m_url}).exitCode, 0);
    const Result listed = run({u"registers"_s, u"list"_s, u"--db"_s, m_url});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.lines.size(), 1);
    QVERIFY2(listed.lines.at(0).startsWith(u"AB1\t10.0.0.1:8080"_s), qPrintable(listed.lines.at(0)));
    QVERIFY(!listed.lines.at(0).contains(u"secret1"_s));
    // What the window's list reads is on the server.
    ServerConnection server(ServerUrl::parse(m_url));
    QCOMPARE(server.exec(u"SELECT zn, ip, pass FROM tb_zn"_s),
             (QList<QVariantList>{{u"AB1"_s, u"10.0.0.1:8080"_s, u"secret1"_s}}));
}

// Two registers downloaded into the server and into a file: the same rows.
void TestCliServer::journalMatchesTheFile()
{
    SimulatedRegister first, second;
    const QString file = m_dir.filePath(u"journal.accdb"_s);
    startTwoRegisters(first, second, {u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s}, {m_url, file});
    const Result onServer = run({u"journal"_s, u"update"_s, u"--all"_s, u"--db"_s, m_url});
    QVERIFY2(onServer.exitCode == 0, qPrintable(onServer.lines.join(u'\n')));
    const Result inFile = run({u"journal"_s, u"update"_s, u"--all"_s, u"--db"_s, file});
    QVERIFY2(inFile.exitCode == 0, qPrintable(inFile.lines.join(u'\n')));
    // The lines without their seconds.
    const QRegularExpression seconds(u", [0-9.]+ с$"_s);
    QCOMPARE(QStringList(onServer.lines).replaceInStrings(seconds, QString()),
             QStringList(inFile.lines).replaceInStrings(seconds, QString()));
    QVERIFY2(onServer.lines.value(0).startsWith(Serial + u"\tZ-отчётов: 3, "_s), qPrintable(onServer.lines.value(0)));
    QCOMPARE(serverCount(u"tb_z"_s, Serial), 3);
    QCOMPARE(serverCount(u"tb_z"_s, Other), 3);
    QVERIFY(serverCount(u"tb_ch"_s, Other) >= 12);

    // A single register, and nothing new a second time.
    const Result again = run({u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_url});
    QVERIFY2(again.exitCode == 0, qPrintable(again.lines.join(u'\n')));
    QCOMPARE(serverCount(u"tb_z"_s, Serial), 3);
    // Amounts keep the register's digits, date-times read as in the file.
    ServerConnection server(ServerUrl::parse(m_url));
    const QList<QVariantList> z = server.exec(u"SELECT STax0, data_z FROM tb_z WHERE zn = $1 ORDER BY z"_s, {Serial});
    QCOMPARE(z.size(), 3);
    QVERIFY2(QRegularExpression(u"^-?[0-9]+\\.[0-9]{2}$"_s).match(z[0][0].toString()).hasMatch(),
             qPrintable(z[0][0].toString()));
    QVERIFY2(QRegularExpression(u"^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"_s)
                 .match(z[0][1].toString())
                 .hasMatch(),
             qPrintable(z[0][1].toString()));
}

// The journal's export and the reports of the same download into a server and
// into a file: the same bytes, the same cells.
void TestCliServer::exportsAndReportsMatchTheFile()
{
    SimulatedRegister first, second;
    const QString file = m_dir.filePath(u"reports.accdb"_s);
    startTwoRegisters(first, second, {u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"6"_s}, {m_url, file});
    for (const QString &db : {m_url, file})
        QCOMPARE(run({u"journal"_s, u"update"_s, u"--all"_s, u"--db"_s, db}).exitCode, 0);
    auto output = [this](const QString &name, const QString &db) {
        return m_dir.filePath((db == m_url ? u"server-"_s : u"file-"_s) + name);
    };
    auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The export of every register, in CSV and as a workbook.
    for (const QString &name : {u"journal.csv"_s, u"journal.xlsx"_s}) {
        for (const QString &db : {m_url, file}) {
            const Result exported =
                run({u"journal"_s, u"export"_s, u"--all"_s, u"--out"_s, output(name, db), u"--db"_s, db});
            QVERIFY2(exported.exitCode == 0, qPrintable(exported.lines.join(u'\n')));
        }
    }
    // A CSV export is a file for each table.
    const QStringList csvFiles = QDir(m_dir.path()).entryList({u"server-journal*.csv"_s});
    QCOMPARE(csvFiles.size(), 3);
    for (const QString &name : csvFiles) {
        const QByteArray csv = contents(m_dir.filePath(name));
        QVERIFY(csv.count('\n') > 6);
        QCOMPARE(csv, contents(m_dir.filePath(QString(name).replace(u"server-"_s, u"file-"_s))));
    }
    auto cells = [&output](const QString &name, const QString &db) {
        XlsxReader reader;
        WorkbookSheet sheet;
        if (!reader.open(output(name, db)) || !reader.readSheet(0, sheet))
            return QList<QStringList>{{reader.errorString()}};
        return sheet.rows;
    };
    QCOMPARE(cells(u"journal.xlsx"_s, m_url), cells(u"journal.xlsx"_s, file));
    // The reports: sales lines with their totals, by goods, the receipts.
    const QString templates = qEnvironmentVariable("ORNETA_FIXTURES") + u"/../.."_s;
    for (const QString &tpl : {u"RepFull"_s, u"RepGr"_s, u"RepCh"_s}) {
        const QString name = tpl + u".xlsx"_s;
        for (const QString &db : {m_url, file}) {
            const Result printed = run({u"report"_s, tpl, u"--out"_s, output(name, db), u"--zn"_s, Other, u"--from"_s,
                                        u"01-01-00"_s, u"--db"_s, db},
                                       {}, templates);
            QVERIFY2(printed.exitCode == 0, qPrintable(printed.lines.join(u'\n')));
        }
        // The two were printed in different seconds: the time they were made
        // ("Сформирован: …") is left out.
        const auto printedCells = [&cells, &name](const QString &db) {
            QList<QStringList> rows = cells(name, db);
            for (QStringList &row : rows)
                for (QString &cell : row)
                    if (cell.contains(u"Сформирован"_s))
                        cell = u"Сформирован"_s;
            return rows;
        };
        const QList<QStringList> onServer = printedCells(m_url);
        QVERIFY2(onServer.size() > 5, qPrintable(tpl));
        QCOMPARE(onServer, printedCells(file));
    }
}

// Two processes downloading the same registers into one server at once: each
// row is stored once, one of them finds a register busy or nothing left to read.
void TestCliServer::twoRunsAtOnceStoreEachRowOnce()
{
    SimulatedRegister first, second;
    startTwoRegisters(first, second, {u"--z-reports"_s, u"4"_s, u"--docs-per-z"_s, u"30"_s}, {m_url});
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        p->start(cli(), {u"journal"_s, u"update"_s, u"--all"_s, u"--db"_s, m_url});
    for (QProcess *p : {&a, &b}) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardOutput().constData());
    }
    ServerConnection server(ServerUrl::parse(m_url));
    for (const QString &zn : {Serial, Other}) {
        QCOMPARE(serverCount(u"tb_z"_s, zn), 4);
        const QList<QVariantList> repeated =
            server.exec(u"SELECT count(*) FROM (SELECT z, di_chek FROM tb_ch WHERE zn = $1 GROUP BY z, di_chek"
                        " HAVING count(*) > 1) repeated"_s,
                        {zn});
        QCOMPARE(repeated.value(0).value(0).toLongLong(), 0);
        QVERIFY(serverCount(u"tb_ch"_s, zn) >= 120);
    }
}

void TestCliServer::unreachableServer()
{
    // Nothing listens on port 1 of loopback.
    const QString url = u"postgresql://orneta:not-shown-7@127.0.0.1:1/orneta"_s;
    const Result listed = run({u"registers"_s, u"list"_s, u"--db"_s, url});
    QCOMPARE(listed.exitCode, 1);
    // The program's words and the URL without its password first, then the server's reason.
    QVERIFY2(listed.lines.value(0).startsWith(
                 u"Ошибка: Сервер базы данных недоступен: postgresql://orneta@127.0.0.1:1/orneta "_s) &&
                 listed.lines.value(0).contains(u"Connection refused"_s),
             qPrintable(listed.lines.join(u'\n')));
    QVERIFY(!listed.lines.join(u'\n').contains(u"not-shown-7"_s));
    const Result update = run({u"journal"_s, u"update"_s, u"--all"_s, u"--db"_s, url});
    QCOMPARE(update.exitCode, 1);
    QVERIFY2(update.lines.value(0).startsWith(u"Ошибка: Сервер базы данных недоступен: "_s),
             qPrintable(update.lines.join(u'\n')));
}

// Without --db, the [database] url of the orneta.ini beside the program's
// database file names the server.
void TestCliServer::settingChoosesTheServer()
{
    const QString program = programOfItsOwn();
    QVERIFY(!program.isEmpty());
    const QString bin = QFileInfo(program).path();
    QFile ini(bin + u"/bazes/orneta.ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[database]\nurl=" + m_url.toUtf8() + '\n');
    ini.close();
    QCOMPARE(
        run({u"registers"_s, u"add"_s, u"--zn"_s, u"AB1"_s, u"--ip"_s, u"10.0.0.1"_s, u"--password"_s, u"1"_s}, program)
            .exitCode,
        0);
    QCOMPARE(serverCount(u"tb_zn"_s, u"AB1"_s), 1);
    QVERIFY(!QFile::exists(bin + u"/bazes/bazess.accdb"_s));
}

namespace
{
EveryTable::Dump dumpOf(const QString &fileOrUrl)
{
    Database database;
    if (ServerUrl::isServerUrl(fileOrUrl))
        database.open(ServerUrl::parse(fileOrUrl));
    else
        database.open(fileOrUrl);
    return EveryTable::dump(database);
}
} // namespace

// A shop moves from its file to the server and back: every row of every table
// arrives, the counts are printed, a target with rows is only replaced on request.
void TestCliServer::dbCopyBothWays()
{
    const QString file = m_dir.filePath(u"shop.accdb"_s);
    QFile::remove(file);
    {
        Database database;
        database.open(file);
        EveryTable::fill(database);
    }
    const QStringList counts = {u"tb_zn\t2"_s, u"tb_z\t2"_s,    u"tb_ch\t3"_s,    u"tb_pr\t2"_s,      u"tb_k\t1"_s,
                                u"tb_kf\t1"_s, u"tb_type\t1"_s, u"tb_write\t1"_s, u"tb_write_pr\t1"_s};
    const Result up = run({u"db"_s, u"copy"_s, u"--from"_s, file, u"--to"_s, m_url});
    QVERIFY2(up.exitCode == 0, qPrintable(up.lines.join(u'\n')));
    QCOMPARE(up.lines, counts);
    QCOMPARE(dumpOf(m_url), dumpOf(file));

    const QString back = m_dir.filePath(u"back.accdb"_s);
    QFile::remove(back);
    const Result down = run({u"db"_s, u"copy"_s, u"--from"_s, m_url, u"--to"_s, back});
    QVERIFY2(down.exitCode == 0, qPrintable(down.lines.join(u'\n')));
    QCOMPARE(down.lines, counts);
    QCOMPARE(dumpOf(back), dumpOf(file));

    // Once more into the server, which now holds rows.
    const Result again = run({u"db"_s, u"copy"_s, u"--from"_s, back, u"--to"_s, m_url});
    QCOMPARE(again.exitCode, 1);
    const ServerUrl url = ServerUrl::parse(m_url);
    QCOMPARE(again.lines, QStringList{u"Ошибка: Копирование не выполнено: в базе данных %1 уже есть данные (таблица "
                                      "tb_zn) Чтобы заменить их, добавьте --replace"_s.arg(url.shown())});
    QVERIFY(url.hasPassword());
    {
        Database server;
        server.open(url);
        server.exec(u"DELETE FROM tb_type"_s);
        server.exec(u"INSERT INTO tb_type (type) VALUES ('своё')"_s);
    }
    const Result replaced = run({u"db"_s, u"copy"_s, u"--from"_s, back, u"--to"_s, m_url, u"--replace"_s});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.lines.join(u'\n')));
    QCOMPARE(dumpOf(m_url), dumpOf(file));
}

// orneta-cli backup of a server writes an archive that restores into a file
// and, confirmed with --yes, into a server.
void TestCliServer::serverArchiveRestoresToBothEngines()
{
    {
        Database server;
        server.open(ServerUrl::parse(m_url));
        EveryTable::fill(server);
    }
    const EveryTable::Dump stored = dumpOf(m_url);
    const QString program = programOfItsOwn();
    QVERIFY(!program.isEmpty());
    const QString work = m_dir.filePath(u"work"_s);
    QVERIFY(QDir().mkpath(work));
    const Result backup = run({u"backup"_s, u"--db"_s, m_url}, program, work);
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.lines.join(u'\n')));
    QCOMPARE(backup.lines.size(), 1);
    const QString archive = backup.lines.at(0);
    QVERIFY2(archive.startsWith(work + u"/Arch/"_s) && QFile::exists(archive), qPrintable(archive));

    const QString file = m_dir.filePath(u"restored/bazess.accdb"_s);
    const Result intoFile = run({u"restore"_s, archive, u"--db"_s, file}, program, work);
    QVERIFY2(intoFile.exitCode == 0, qPrintable(intoFile.lines.join(u'\n')));
    QCOMPARE(dumpOf(file), stored);

    const QString other = BothEngines::emptyServerDatabase();
    {
        Database server;
        server.open(ServerUrl::parse(other));
        server.exec(u"INSERT INTO tb_zn (zn, ip, pass) VALUES ('OLD1', '10.0.0.9', '1')"_s);
    }
    const EveryTable::Dump before = dumpOf(other);
    const Result unasked = run({u"restore"_s, archive, u"--db"_s, other}, program, work);
    QCOMPARE(unasked.exitCode, 1);
    QCOMPARE(unasked.lines,
             QStringList{u"Ошибка: Восстановление заменит все данные программы на сервере %1 данными архива; "
                         "прежние данные не сохраняются. Чтобы подтвердить, добавьте --yes"_s.arg(
                             ServerUrl::parse(other).shown())});
    QCOMPARE(dumpOf(other), before);
    const Result confirmed = run({u"restore"_s, archive, u"--db"_s, other, u"--yes"_s}, program, work);
    QVERIFY2(confirmed.exitCode == 0, qPrintable(confirmed.lines.join(u'\n')));
    QVERIFY2(confirmed.lines.contains(u"tb_ch\t3"_s), qPrintable(confirmed.lines.join(u'\n')));
    QCOMPARE(dumpOf(other), stored);
}

QTEST_GUILESS_MAIN(TestCliServer)
#include "tst_cliserver.moc"

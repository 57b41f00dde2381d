#include "SimulatedRegister.h"
#include "goods/GoodsCsv.h"
#include "goods/WorkbookSheet.h"
#include "goods/XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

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
    void registerCommands_data();
    void registerCommands();
    void headerIsStoredInTheRegisterList();
    void goodsRoundTrip_data();
    void goodsRoundTrip();
    void journalIsStoredAndDeleted();
    void checkOfSeveralRegisters_data();
    void checkOfSeveralRegisters();
    void goodsWrittenToSeveralRegisters();
    void journalOfEveryRegister();
    void journalUpdateResumesAStoppedRegister();
    void journalExport_data();
    void journalExport();
    void journalExportRefusals_data();
    void journalExportRefusals();
    void restoreTakesTheBackup();
    void restoreWithAnotherPasswordKeepsTheDatabase();
    void reports_data();
    void reports();

private:
    struct Result {
        int exitCode;
        QStringList lines;
    };
    Result run(const QStringList &args, const QString &workingDirectory = {});
    // Starts the register with password "pw7" and lists it in the database under its serial number.
    void startRegister(SimulatedRegister &sim, const QStringList &options = {});
    QString count(const QString &table, const QString &zn);
    // The first column of every row a query gives, read straight from the database file.
    QStringList query(const QString &sql);
    // Two more simulated registers listed beside AB1 (which nothing answers):
    // Serial with password "pw7" and Other with the default one.
    void startTwoRegisters(SimulatedRegister &first, SimulatedRegister &second, const QStringList &options = {});
    QString file(const QString &name) const { return QFileInfo(m_db).dir().filePath(name); }

    QString m_db;
    QTemporaryDir m_dir;
};

namespace
{
const QString Serial = QStringLiteral("SM4101000001");
const QString Other = QStringLiteral("SM4101000002");

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every expected line must be among the lines printed.
void verifyPrinted(const QStringList &printed, const QStringList &expected)
{
    for (const QString &line : expected)
        QVERIFY2(printed.contains(line),
                 qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, printed.join('\n'))));
}
} // namespace

TestCli::Result TestCli::run(const QStringList &args, const QString &workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-cli"), args);
    if (!process.waitForFinished(120000))
        return {-1, {}};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitCode(), out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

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

void TestCli::startRegister(SimulatedRegister &sim, const QStringList &options)
{
    QVERIFY2(sim.start(QStringList{"--password", "pw7"} + options), qPrintable(sim.errorString()));
    QCOMPARE(
        run({"registers", "add", "--zn", Serial, "--ip", sim.address(), "--password", "pw7", "--db", m_db}).exitCode,
        0);
}

// Rows of a journal table for one register, read straight from the database file.
QString TestCli::count(const QString &table, const QString &zn)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(m_db).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1 WHERE zn = ?").arg(table).toUtf8();
    QString result = QStringLiteral("failed");
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        const QByteArray key = zn.toUtf8();
        sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = QString::number(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

QStringList TestCli::query(const QString &sql)
{
    sqlite3 *db = nullptr;
    QStringList values;
    if (sqlite3_open_v2(QFile::encodeName(m_db).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

void TestCli::startTwoRegisters(SimulatedRegister &first, SimulatedRegister &second, const QStringList &options)
{
    startRegister(first, options);
    QVERIFY2(second.start(QStringList{"--serial", Other, "--seed", "5"} + options), qPrintable(second.errorString()));
    QCOMPARE(
        run({"registers", "add", "--zn", Other, "--ip", second.address(), "--password", "1", "--db", m_db}).exitCode,
        0);
}

void TestCli::commands_data()
{
    QTest::addColumn<QStringList>("args"); // "DB" stands for the database path
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");
    QTest::newRow("list") << QStringList{"registers", "list", "--db", "DB"} << 0 << QStringList{"AB1\t127.0.0.1"};
    QTest::newRow("options first") << QStringList{"--db",      "DB",         "--zn", "CD2",       "--ip",
                                                  "127.0.0.2", "--password", "pw",   "registers", "add"}
                                   << 0 << QStringList();
    QTest::newRow("add twice") << QStringList{"registers", "add",        "--zn", "AB1",  "--ip",
                                              "x",         "--password", "p",    "--db", "DB"}
                               << 1 << QStringList{"Ошибка: РРО AB1 уже есть в списке"};
    QTest::newRow("remove") << QStringList{"--db", "DB", "registers", "remove", "--zn", "AB1"} << 0 << QStringList();
    QTest::newRow("remove unknown") << QStringList{"--db", "DB", "registers", "remove", "--zn", "ZZ9"} << 1
                                    << QStringList{"Ошибка: РРО ZZ9 нет в списке"};
    QTest::newRow("unknown command") << QStringList{"--db", "DB", "registers", "rename"} << 2 << QStringList();
    QTest::newRow("missing option") << QStringList{"--db", "DB", "registers", "remove"} << 2 << QStringList();
    QTest::newRow("unknown option") << QStringList{"--db", "DB", "registers", "list", "--colour", "red"} << 2
                                    << QStringList();
    QTest::newRow("option without value") << QStringList{"registers", "list", "--db"} << 2 << QStringList();
    QTest::newRow("not a database") << QStringList{"registers", "list", "--db", "FIXTURE"} << 1
                                    << QStringList{"Тевалор: Ошибка Базы данных (MS Access)"};
    QTest::newRow("register not listed") << QStringList{"check", "--zn", "ZZ9", "--db", "DB"} << 1
                                         << QStringList{"Ошибка: РРО ZZ9 нет в списке"};
    QTest::newRow("no register chosen") << QStringList{"goods", "clear", "--db", "DB"} << 1
                                        << QStringList{"Ошибка: Не указан РРО: нужен --zn или --ip с --password"};
    QTest::newRow("goods file of another kind")
        << QStringList{"goods", "read", "--out", "goods.txt", "--zn", "AB1", "--db", "DB"} << 1
        << QStringList{"Ошибка: Файл goods.txt: нужен файл .csv или .xlsx"};
    QTest::newRow("restore without archive") << QStringList{"restore", "--db", "DB"} << 2 << QStringList();
    QTest::newRow("unknown template") << QStringList{"report", "NoSuchReport", "--out", "r.pdf", "--db", "DB"} << 1
                                      << QStringList{"Ошибка: Нет шаблона отчёта NoSuchReport"};
    QTest::newRow("report of another kind") << QStringList{"report", "RepFull", "--out", "r.doc", "--db", "DB"} << 1
                                            << QStringList{"Ошибка: Файл r.doc: нужен файл .pdf, .rtf или .xlsx"};
    QTest::newRow("report date") << QStringList{"report", "RepFull",    "--out", "r.pdf",
                                                "--from", "2024-01-01", "--db",  "DB"}
                                 << 1 << QStringList{"Ошибка: --from 2024-01-01: нужна дата ДД-ММ-ГГ"};
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    const QString fixture = qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/broken-not-a-database.accdb");
    for (QString &arg : args)
        arg = arg == QLatin1String("DB") ? m_db : (arg == QLatin1String("FIXTURE") ? fixture : arg);
    const Result result = run(args, qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/../.."));
    QTEST(result.exitCode, "exitCode");
    QTEST(result.lines, "output");
}

void TestCli::addedRegisterIsListedWithoutPassword()
{
    QCOMPARE(
        run({"registers", "add", "--zn", "CD2", "--ip", "127.0.0.2", "--password", "hidden-pw", "--db", m_db}).exitCode,
        0);
    const Result listed = run({"--db", m_db, "registers", "list"});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.lines, (QStringList{"AB1\t127.0.0.1", "CD2\t127.0.0.2"}));
    QVERIFY(!listed.lines.join(QLatin1Char('\n')).contains(QStringLiteral("hidden-pw")));
}

void TestCli::registerCommands_data()
{
    // "ADDR" stands for the register's address, "DB" for the database path.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("registerOptions");
    const QString stat = QStringLiteral("LabelStat =   сообщение Закінчується папір");
    QTest::newRow("check listed") << QStringList{"check", "--zn", Serial, "--db", "DB"} << 0
                                  << QStringList{"Label1 = MG-07.03", "Label3 = " + Serial, stat,
                                                 "RegisterSerial = " + Serial}
                                  << QStringList();
    QTest::newRow("check by address") << QStringList{"check", "--ip", "ADDR", "--password", "pw7"} << 0
                                      << QStringList{"Label1 = MG-07.03", "Label3 = " + Serial, stat,
                                                     "RegisterSerial = " + Serial}
                                      << QStringList();
    QTest::newRow("wrong password") << QStringList{"check", "--ip", "ADDR", "--password", "pw8"} << 1
                                    << QStringList{"Нет связи с РРО",
                                                   "Ошибка: Нет связи с РРО. Проверте настройки HTTP/1.1 401 Unauthorized",
                                                   "Label1 = Марка",  "Label3 = PPO",
                                                   "LabelStat = ",    "RegisterSerial = "}
                                    << QStringList();
    QTest::newRow("register") << QStringList{"register", "--zn", Serial, "--db", "DB"} << 0
                              << QStringList{"РРО «ОРНЕТА»: [{\"id\":1,\"IP\":\"127.0.0.1\"}]"} << QStringList();
    QTest::newRow("unregister") << QStringList{"unregister", "--ip", "ADDR", "--password", "pw7"} << 0
                                << QStringList{"РРО «ОРНЕТА»: []"} << QStringList();
    QTest::newRow("goods clear") << QStringList{"goods", "clear", "--zn", Serial, "--db", "DB"} << 0
                                 << QStringList{"РРО «ОРНЕТА»: завершено"} << QStringList();
    QTest::newRow("journal of another serial")
        << QStringList{"journal", "update", "--zn", "XY9", "--db", "DB"} << 1
        << QStringList{"Ошибка: РРО по адресу ADDR не отвечает как РРО XY9: журнал не обновлён"} << QStringList();
    QTest::newRow("journal answer empty")
        << QStringList{"journal", "update", "--zn", Serial, "--db", "DB"} << 1
        << QStringList{"Ошибка: РРО прислал пустой ответ: журнал обновлён не полностью"}
        << QStringList{"--z-reports", "2", "--empty", "/cgi/ejourn?Z=2"};
}

void TestCli::registerCommands()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, registerOptions);
    SimulatedRegister sim;
    startRegister(sim, QStringList{"--message", "Закінчується папір"} + registerOptions);
    QCOMPARE(
        run({"registers", "add", "--zn", "XY9", "--ip", sim.address(), "--password", "pw7", "--db", m_db}).exitCode, 0);
    for (QString &arg : args)
        arg = arg == QLatin1String("DB") ? m_db : (arg == QLatin1String("ADDR") ? sim.address() : arg);
    for (QString &line : printed)
        line.replace(QLatin1String("ADDR"), sim.address());
    const Result result = run(args);
    QTEST(result.exitCode, "exitCode");
    verifyPrinted(result.lines, printed);
    QVERIFY(!result.lines.join('\n').contains(QStringLiteral("pw7")));
}

void TestCli::headerIsStoredInTheRegisterList()
{
    SimulatedRegister sim;
    startRegister(sim, {"--header-line", "ТОВ Ромашка", "--header-line", "м. Київ"});
    QCOMPARE(run({"header", "--zn", Serial, "--db", m_db}).exitCode, 0);

    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_db).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT zn, inf FROM tb_zn ORDER BY zn", -1, &statement, nullptr), SQLITE_OK);
    QStringList rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) + '|' +
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QCOMPARE(rows, (QStringList{"AB1|", Serial + "|ТОВ Ромашка\r\nм. Київ\r\n"}));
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
    QFETCH(QString, file);
    // Every good with a UKT ZED code: a blank one goes back as 0.
    QFile goods(this->file("goods.json"));
    QVERIFY(goods.open(QIODevice::WriteOnly));
    goods.write("[{\"Code\":1,\"Name\":\"Хліб білий\",\"Price\":12.50,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":100,"
                "\"Flg\":0,\"UktZed\":1905},"
                "{\"Code\":5,\"Name\":\"Молоко 2,5%\",\"Price\":38.00,\"Dep\":1,\"Grp\":2,\"Tax\":1,\"Qty\":20.500,"
                "\"Flg\":1,\"BarCode\":4820000000017,\"UktZed\":401},"
                "{\"Code\":12,\"Name\":\"Сир \\\"Звенигора\\\"\",\"Price\":210,\"Dep\":2,\"Grp\":2,\"Tax\":0,"
                "\"Qty\":0,\"Flg\":0,\"UktZed\":406}]");
    goods.close();
    SimulatedRegister sim;
    startRegister(sim, {"--goods", goods.fileName()});
    const QStringList chosen{"--zn", Serial, "--db", m_db};

    QCOMPARE(run(QStringList{"goods", "read", "--out", this->file("before.csv")} + chosen).exitCode, 0);
    const Result saved = run(QStringList{"goods", "read", "--out", this->file(file)} + chosen);
    QCOMPARE(saved.exitCode, 0);
    verifyPrinted(saved.lines, {"РРО «ОРНЕТА»: завершено", "Успешно: Данные записаны"});
    QCOMPARE(run(QStringList{"goods", "clear"} + chosen).exitCode, 0);
    QCOMPARE(run(QStringList{"goods", "read", "--out", this->file("cleared.csv")} + chosen).exitCode, 0);
    QVERIFY(contents(this->file("cleared.csv")) != contents(this->file("before.csv")));

    const Result written = run(QStringList{"goods", "write", "--in", this->file(file), "--batch", "2"} + chosen);
    QCOMPARE(written.exitCode, 0);
    verifyPrinted(written.lines, {"Успешно: Данные считаны"});
    QCOMPARE(run(QStringList{"goods", "read", "--out", this->file("after.csv")} + chosen).exitCode, 0);
    const QByteArray before = contents(this->file("before.csv"));
    QVERIFY(before.contains("12.50"));
    QCOMPARE(contents(this->file("after.csv")), before);
}

// Two registers' journals in one database: deleting one leaves the other.
void TestCli::journalIsStoredAndDeleted()
{
    SimulatedRegister sim;
    startRegister(sim, {"--z-reports", "3", "--docs-per-z", "4"});
    const QString other = QStringLiteral("SM4101000002");
    SimulatedRegister otherSim;
    QVERIFY2(otherSim.start({"--serial", other, "--z-reports", "2", "--seed", "5"}),
             qPrintable(otherSim.errorString()));
    QCOMPARE(
        run({"registers", "add", "--zn", other, "--ip", otherSim.address(), "--password", "1", "--db", m_db}).exitCode,
        0);

    const Result updated = run({"journal", "update", "--zn", Serial, "--db", m_db});
    QCOMPARE(updated.exitCode, 0);
    verifyPrinted(updated.lines, {"РРО «ОРНЕТА»: завершено"});
    // Progress lines are for a terminal; output taken by a program keeps to the log.
    QVERIFY(!updated.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Z-отчёт 1 из 3")));
    QCOMPARE(count("tb_z", Serial), QStringLiteral("3"));
    QVERIFY(count("tb_ch", Serial).toInt() >= 12);
    QVERIFY(count("tb_pr", Serial).toInt() > 0);
    QCOMPARE(count("tb_z", other), QStringLiteral("0"));

    // From Z report 3 on: nothing new, nothing stored twice.
    QCOMPARE(run({"journal", "update", "--zn", Serial, "--from-z", "3", "--db", m_db}).exitCode, 0);
    QCOMPARE(count("tb_z", Serial), QStringLiteral("3"));

    QCOMPARE(run({"journal", "update", "--zn", other, "--db", m_db}).exitCode, 0);
    QCOMPARE(count("tb_z", other), QStringLiteral("2"));
    const QString otherDocuments = count("tb_ch", other);
    const QString otherLines = count("tb_pr", other);
    QCOMPARE(run({"journal", "delete", "--zn", Serial, "--db", m_db}).exitCode, 0);
    for (const char *table : {"tb_z", "tb_ch", "tb_pr"})
        QCOMPARE(count(QString::fromLatin1(table), Serial), QStringLiteral("0"));
    QCOMPARE(count("tb_z", other), QStringLiteral("2"));
    QCOMPARE(count("tb_ch", other), otherDocuments);
    QCOMPARE(count("tb_pr", other), otherLines);
    QCOMPARE(run({"registers", "list", "--db", m_db}).lines.size(), 3);
}

void TestCli::checkOfSeveralRegisters_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("printed"); // "ERROR" starts a line that goes on with the error text
    const QString model = QStringLiteral("\tMG-07.03\tсообщение Закінчується папір");
    QTest::newRow("all") << QStringList{"--all"} << 1
                         << QStringList{"AB1\tошибка: Нет связи с РРО. Проверте настройки", Serial + model,
                                        Other + model,
                                        "XY9\tошибка: по адресу ADDR отвечает РРО " + Serial + ", а не XY9",
                                        "Ошибка: Не выполнено на 2 РРО из 4"};
    QTest::newRow("two named") << QStringList{"--zn", Serial + "," + Other} << 0
                               << QStringList{Serial + model, Other + model};
    QTest::newRow("another serial at the address")
        << QStringList{"--zn", "XY9," + Serial} << 1
        << QStringList{"XY9\tошибка: по адресу ADDR отвечает РРО " + Serial + ", а не XY9", Serial + model,
                       "Ошибка: Не выполнено на 1 РРО из 2"};
    QTest::newRow("one not listed") << QStringList{"--zn", Serial + ",ZZ9"} << 1
                                    << QStringList{"Ошибка: РРО ZZ9 нет в списке"};
}

// One line per register in list order; a register that fails does not stop the others.
void TestCli::checkOfSeveralRegisters()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, printed);
    SimulatedRegister first, second;
    startTwoRegisters(first, second, {"--message", "Закінчується папір"});
    QCOMPARE(
        run({"registers", "add", "--zn", "XY9", "--ip", first.address(), "--password", "pw7", "--db", m_db}).exitCode,
        0);
    const Result result = run(QStringList{"check", "--db", m_db} + chosen);
    QTEST(result.exitCode, "exitCode");
    for (QString &line : printed)
        line.replace(QLatin1String("ADDR"), first.address());
    // The link's own detail follows the program's words; it names ports and times.
    QStringList lines = result.lines;
    const QString words = QStringLiteral("Проверте настройки");
    for (QString &line : lines)
        if (const qsizetype at = line.indexOf(words + QLatin1Char(' ')); at >= 0)
            line.truncate(at + words.size());
    QCOMPARE(lines, printed);
}

// The same goods file to two registers (the list's AB1 answers nowhere): both
// hold the goods, the unreachable one has its error line, and the status is 1.
void TestCli::goodsWrittenToSeveralRegisters()
{
    QFile goods(file("goods.csv"));
    QVERIFY(goods.open(QIODevice::WriteOnly));
    goods.write("code;uktzed;name;price;dep;grp;tax;qty;flg;barcode\r\n"
                "7;1905;Bread;12.50;1;1;1;100;0;0\r\n"
                "8;401;Milk;38.00;1;2;1;20;0;0\r\n");
    goods.close();
    SimulatedRegister first, second;
    startTwoRegisters(first, second);
    const Result written = run({"goods", "write", "--in", goods.fileName(), "--all", "--db", m_db});
    QCOMPARE(written.exitCode, 1);
    QCOMPARE(written.lines.size(), 5);
    QCOMPARE(written.lines.at(0), QStringLiteral("Успешно: Данные считаны"));
    QVERIFY2(written.lines.at(1).startsWith("AB1\tошибка: "), qPrintable(written.lines.at(1)));
    for (int i : {2, 3})
        QVERIFY2(written.lines.at(i).startsWith((i == 2 ? Serial : Other) + "\tЗаписано по № 8"),
                 qPrintable(written.lines.at(i)));
    QCOMPARE(written.lines.at(4), QStringLiteral("Ошибка: Не выполнено на 1 РРО из 3"));
    for (const QString &zn : {Serial, Other}) {
        const QString out = file(zn + "-after.csv");
        QCOMPARE(run({"goods", "read", "--out", out, "--zn", zn, "--db", m_db}).exitCode, 0);
        const QByteArray after = contents(out);
        QVERIFY2(after.contains(";12.50;") && after.contains(";38.00;"), after.constData());
    }
}

// Every listed register's journal in one run, two at a time; AB1 answers
// nowhere and gets its error line, the others complete.
void TestCli::journalOfEveryRegister()
{
    SimulatedRegister first, second;
    startTwoRegisters(first, second, {"--z-reports", "3", "--docs-per-z", "4"});
    const Result result = run({"journal", "update", "--all", "--jobs", "2", "--db", m_db});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.lines.size(), 4);
    QCOMPARE(result.lines.at(0), QStringLiteral("AB1\tошибка: Нет связи с РРО. Проверте настройки"));
    for (int i : {1, 2}) {
        const QString zn = i == 1 ? Serial : Other;
        const QRegularExpression line(QRegularExpression::escape(zn) +
                                      "\tZ-отчётов: 3, документов: (\\d+), строк: (\\d+), \\d+\\.\\d с");
        const QRegularExpressionMatch match = line.match(result.lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(result.lines.at(i)));
        QCOMPARE(count("tb_z", zn), QStringLiteral("3"));
        QCOMPARE(match.captured(2), count("tb_pr", zn));
        QVERIFY(match.captured(1).toInt() >= 12);
    }
    QCOMPARE(result.lines.at(3), QStringLiteral("Ошибка: Не выполнено на 1 РРО из 3"));
    // Nothing new: a second run stores nothing twice.
    const Result again = run({"journal", "update", "--zn", Serial + "," + Other, "--db", m_db});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.lines.value(0).startsWith(Serial + "\tZ-отчётов: 0, документов: 0, строк: 0"),
             qPrintable(again.lines.value(0)));
    QCOMPARE(count("tb_z", Serial), QStringLiteral("3"));
}

// A register that stops answering in the middle of its journal: its error line,
// the other completes, status 1; the next run completes it without duplicates.
void TestCli::journalUpdateResumesAStoppedRegister()
{
    QVERIFY(run({"registers", "remove", "--zn", "AB1", "--db", m_db}).exitCode == 0);
    SimulatedRegister first, second;
    startTwoRegisters(first, second, {"--z-reports", "6", "--docs-per-z", "5"});
    SimulatedRegister dropping;
    const QString stopping = QStringLiteral("SM4101000003");
    const QStringList journal{"--serial", stopping, "--z-reports", "6", "--docs-per-z", "5", "--seed", "9"};
    QVERIFY2(dropping.start(journal + QStringList{"--drop-after", "12"}), qPrintable(dropping.errorString()));
    QCOMPARE(run({"registers", "add", "--zn", stopping, "--ip", dropping.address(), "--password", "1", "--db", m_db})
                 .exitCode,
             0);

    const Result stopped = run({"journal", "update", "--all", "--db", m_db});
    QCOMPARE(stopped.exitCode, 1);
    QCOMPARE(stopped.lines.size(), 4);
    QVERIFY2(stopped.lines.at(2).startsWith(stopping + "\tошибка: Нет связи с РРО"), qPrintable(stopped.lines.at(2)));
    QCOMPARE(count("tb_z", Serial), QStringLiteral("6"));
    QCOMPARE(count("tb_z", Other), QStringLiteral("6"));
    const int partly = query("SELECT MAX(z) FROM tb_ch WHERE zn = '" + stopping + "'").value(0).toInt();
    QVERIFY2(partly < 6, qPrintable(QString::number(partly)));

    // The register answers again (at a new address).
    SimulatedRegister back;
    QVERIFY2(back.start(journal), qPrintable(back.errorString()));
    QCOMPARE(run({"registers", "remove", "--zn", stopping, "--db", m_db}).exitCode, 0);
    QCOMPARE(run({"registers", "add", "--zn", stopping, "--ip", back.address(), "--password", "1", "--db", m_db}).exitCode,
             0);
    const Result completed = run({"journal", "update", "--all", "--db", m_db});
    QCOMPARE(completed.exitCode, 0);
    QCOMPARE(count("tb_z", stopping), QStringLiteral("6"));
    QCOMPARE(query("SELECT MAX(z) FROM tb_ch WHERE zn = '" + stopping + "'").value(0), QStringLiteral("6"));
    for (const QString &zn : {Serial, Other, stopping}) {
        QCOMPARE(query("SELECT COUNT(*) - COUNT(DISTINCT z) FROM tb_z WHERE zn = '" + zn + "'").value(0),
                 QStringLiteral("0"));
        QCOMPARE(query("SELECT COUNT(*) - COUNT(DISTINCT di_chek) FROM tb_ch WHERE zn = '" + zn + "'").value(0),
                 QStringLiteral("0"));
    }
    // The same journal as the register read in one go into a database of its own.
    const QStringList stored{count("tb_ch", stopping), count("tb_pr", stopping)};
    m_db = file("fresh/bazess.accdb");
    QCOMPARE(run({"registers", "add", "--zn", stopping, "--ip", back.address(), "--password", "1", "--db", m_db}).exitCode,
             0);
    QCOMPARE(run({"journal", "update", "--zn", stopping, "--db", m_db}).exitCode, 0);
    QCOMPARE(stored, (QStringList{count("tb_ch", stopping), count("tb_pr", stopping)}));
}

void TestCli::journalExport_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("zn"); // the SQL filter the export must match
    QTest::newRow("xlsx of all") << "journal.xlsx" << QStringList{"--all"} << "";
    QTest::newRow("csv of one") << "journal.csv" << QStringList{"--zn", Other} << Other;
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
    startTwoRegisters(first, second, {"--z-reports", "4", "--docs-per-z", "6"});
    for (const QString &serial : {Serial, Other})
        QCOMPARE(run({"journal", "update", "--zn", serial, "--db", m_db}).exitCode, 0);
    const QStringList days = query("SELECT DISTINCT date(data_z) FROM tb_z ORDER BY 1");
    QVERIFY(days.size() >= 4);
    const QDate from = QDate::fromString(days.at(1), Qt::ISODate), to = QDate::fromString(days.at(2), Qt::ISODate);
    const Result exported = run(QStringList{"journal", "export", "--from", from.toString("dd-MM-yy"), "--to",
                                            to.toString("dd-MM-yy"), "--out", file(out), "--db", m_db} +
                                chosen);
    QCOMPARE(exported.exitCode, 0);

    // What the database holds for those days, asked in a form of its own.
    const QString where = QStringLiteral(" WHERE date(%1) BETWEEN '%2' AND '%3'") +
                          (zn.isEmpty() ? QString() : QStringLiteral(" AND zn = '%1'").arg(zn));
    auto expected = [&](const QString &table, const QString &dateField, const QString &what) {
        return query("SELECT " + what + " FROM " + table + where.arg(dateField, days.at(1), days.at(2))).value(0);
    };
    struct Check {
        QString table, dateField, sumField;
        int sumColumn, dateColumn;
    };
    const QList<Check> checks = {{"tb_z", "data_z", "STax0", 5, 2},
                                 {"tb_ch", "data_ch", "sum_ch", 5, 3},
                                 {"tb_pr", "data_pr", "sum_pr", 8, 2}};
    QList<QList<QStringList>> sheets;
    if (out.endsWith(".xlsx")) {
        XlsxReader reader;
        QVERIFY2(reader.open(file(out)), qPrintable(reader.errorString()));
        QCOMPARE(reader.sheetNames(), (QStringList{"Z-отчёты", "Чеки", "Товары"}));
        for (int i = 0; i < 3; ++i) {
            WorkbookSheet sheet;
            QVERIFY(reader.readSheet(i, sheet));
            sheets << sheet.rows;
        }
    } else {
        for (const char *suffix : {"-z.csv", "-receipts.csv", "-lines.csv"}) {
            const QByteArray bytes = contents(file(out).chopped(4) + QLatin1String(suffix));
            QVERIFY(!bytes.isEmpty() && !bytes.startsWith("\xEF\xBB\xBF"));
            sheets << GoodsCsv::decode(bytes);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const Check &c = checks.at(i);
        const QList<QStringList> &rows = sheets.at(i);
        const QString rowCount = expected(c.table, c.dateField, "count(*)");
        QVERIFY2(rowCount.toInt() > 0, qPrintable(c.table));
        QCOMPARE(QString::number(rows.size() - 1), rowCount);
        double sum = 0;
        for (int r = 1; r < rows.size(); ++r)
            sum += rows.at(r).value(c.sumColumn).toDouble();
        QCOMPARE(sum, expected(c.table, c.dateField, "total(CAST(" + c.sumField + " AS REAL))").toDouble());
        // A date value: a serial day number in the workbook, a day and time in CSV.
        const QString date = rows.value(1).value(c.dateColumn);
        const QDateTime stamp = out.endsWith(".xlsx")
                                    ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(qRound64(date.toDouble() * 86400))
                                    : QDateTime::fromString(date, "dd.MM.yyyy HH:mm:ss");
        QVERIFY2(stamp.date() >= from && stamp.date() <= to, qPrintable(date));
    }
    QCOMPARE(exported.lines.last(), QStringLiteral("записано: Z-отчётов %1, документов %2, строк товаров %3")
                                        .arg(sheets.at(0).size() - 1)
                                        .arg(sheets.at(1).size() - 1)
                                        .arg(sheets.at(2).size() - 1));
}

void TestCli::journalExportRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printed");
    QTest::newRow("no register") << QStringList{"--out", "j.xlsx"} << "Ошибка: Нужен --zn или --all (одно из двух)";
    QTest::newRow("both") << QStringList{"--out", "j.xlsx", "--all", "--zn", "AB1"}
                          << "Ошибка: Нужен --zn или --all (одно из двух)";
    QTest::newRow("kind") << QStringList{"--out", "j.pdf", "--all"} << "Ошибка: Файл j.pdf: нужен файл .xlsx или .csv";
    QTest::newRow("date") << QStringList{"--out", "j.csv", "--all", "--to", "32-01-26"}
                          << "Ошибка: --to 32-01-26: нужна дата ДД-ММ-ГГ";
    QTest::newRow("period") << QStringList{"--out", "j.csv", "--all", "--from", "02-01-26", "--to", "01-01-26"}
                            << "Ошибка: Период пуст: --from позже --to";
}

void TestCli::journalExportRefusals()
{
    QFETCH(QStringList, args);
    const Result result = run(QStringList{"journal", "export", "--db", m_db} + args, m_dir.path());
    QCOMPARE(result.exitCode, 1);
    QFETCH(QString, printed);
    QCOMPARE(result.lines, QStringList{printed});
    QVERIFY(QDir(m_dir.path()).entryList({"j.*", "j-*"}).isEmpty());
}

void TestCli::restoreTakesTheBackup()
{
    const QString folder = QFileInfo(m_db).absolutePath();
    const Result backup = run({"backup", "--db", m_db}, folder);
    QCOMPARE(backup.exitCode, 0);
    QCOMPARE(backup.lines.size(), 1);
    const QString archive = backup.lines.first();
    QVERIFY2(archive.startsWith(folder + "/Arch/") && archive.endsWith(".zip"), qPrintable(archive));
    QVERIFY(QFileInfo(archive).isFile());

    QCOMPARE(run({"registers", "remove", "--zn", "AB1", "--db", m_db}).exitCode, 0);
    QCOMPARE(run({"registers", "list", "--db", m_db}).lines, QStringList());
    const Result restored = run({"restore", archive, "--db", m_db});
    QCOMPARE(restored.exitCode, 0);
    QCOMPARE(restored.lines, QStringList{"Заменённая база данных сохранена: " + file("bazess_2.accdb")});
    QCOMPARE(run({"registers", "list", "--db", m_db}).lines, QStringList{"AB1\t127.0.0.1"});
}

void TestCli::restoreWithAnotherPasswordKeepsTheDatabase()
{
    const QString folder = QFileInfo(m_db).absolutePath();
    const Result backup = run({"backup", "--db", m_db}, folder);
    QCOMPARE(backup.exitCode, 0);
    QCOMPARE(run({"registers", "add", "--zn", "CD2", "--ip", "127.0.0.2", "--password", "p", "--db", m_db}).exitCode,
             0);
    {
        QSettings settings(file("orneta.ini"), QSettings::IniFormat);
        settings.setValue("archive/password", "1234");
    }
    const Result restored = run({"restore", backup.lines.value(0), "--db", m_db});
    QCOMPARE(restored.exitCode, 1);
    QCOMPARE(restored.lines.size(), 1);
    QVERIFY2(restored.lines.first().startsWith("Ошибка: "), qPrintable(restored.lines.first()));
    QCOMPARE(run({"registers", "list", "--db", m_db}).lines, (QStringList{"AB1\t127.0.0.1", "CD2\t127.0.0.2"}));
    QVERIFY(!QFileInfo::exists(file("bazess_2.accdb")));
}

void TestCli::reports_data()
{
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("pdf") << "RepFull"
                         << "report.pdf" << QByteArray("%PDF");
    QTest::newRow("rtf") << "RepGr.fr3"
                         << "report.rtf" << QByteArray("{\\rtf");
    QTest::newRow("xlsx") << "RepCh"
                          << "report.xlsx" << QByteArray("PK\x03\x04");
    QTest::newRow("user template") << "FIXTURES/reports/field.fr3"
                                   << "report.pdf" << QByteArray("%PDF");
}

void TestCli::reports()
{
    QFETCH(QString, tpl);
    QFETCH(QString, out);
    QFETCH(QByteArray, start);
    SimulatedRegister sim;
    startRegister(sim, {"--z-reports", "2", "--docs-per-z", "5"});
    QCOMPARE(run({"journal", "update", "--zn", Serial, "--db", m_db}).exitCode, 0);

    tpl.replace(QLatin1String("FIXTURES"), qEnvironmentVariable("ORNETA_FIXTURES"));
    const Result result = run({"report", tpl, "--out", file(out), "--zn", Serial, "--from", "01-01-00", "--db", m_db},
                              qEnvironmentVariable("ORNETA_FIXTURES") + "/../..");
    QCOMPARE(result.exitCode, 0);
    const QByteArray bytes = contents(file(out));
    QVERIFY(bytes.size() > 500);
    QVERIFY(bytes.startsWith(start));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// orneta-cli run as a process against a database in a temporary folder that
// holds one register, AB1.
class TestCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void commands_data();
    void commands();
    void addedRegisterIsListedWithoutPassword();

private:
    struct Result {
        int exitCode;
        QStringList lines;
    };
    Result run(const QStringList &args);
    QString m_db;
    QTemporaryDir m_dir;
};

TestCli::Result TestCli::run(const QStringList &args)
{
    QProcess process;
    process.start(qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-cli"), args);
    if (!process.waitForFinished(60000))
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
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    const QString fixture = qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/broken-not-a-database.accdb");
    for (QString &arg : args)
        arg = arg == QLatin1String("DB") ? m_db : (arg == QLatin1String("FIXTURE") ? fixture : arg);
    const Result result = run(args);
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

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

/*
 * Starts the demo register through DemoRegister and checks that enterInto leaves a row in a fresh
 * database's register list, and that the row alone is enough for a register check to reach the
 * simulator. A second run must update that row in place and leave other registers alone. Each test
 * opens its own database inside a QTemporaryDir, so rows written by one test never reach the
 * other.
 */
#include "app/main/DemoRegister.h"
#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/repositories/RegisterRepository.h"
#include "register/RegisterCheck.h"

#include <QTemporaryDir>
#include <QTest>

// `orneta --demo`: the simulated register becomes a ready, active register.
class TestDemoRegister : public QObject {
    Q_OBJECT

private:
    // The simulator's programs are looked for in the "bin" folder under the directory named by the
    // ORNETA_BUILD_DIR environment variable.
    static QString programFolder() { return qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin"); }

private slots:
    void entersAReadyRegister();
    void updatesItsRowOnTheNextRun();
};

void TestDemoRegister::entersAReadyRegister()
{
    QTemporaryDir dir;
    RecordingPrompts prompts;
    Database database;
    database.open(dir.filePath(QStringLiteral("bazess.accdb")));
    DemoRegister demo;
    QVERIFY2(demo.start(programFolder()), qPrintable(demo.errorString()));
    demo.enterInto(database);

    // The row is looked up by the fixed DemoRegister::Serial, so this only passes if enterInto
    // keys the demo's row by that serial.
    const std::optional<RegisterRow> row = RegisterRepository(database).find(QString::fromLatin1(DemoRegister::Serial));
    QVERIFY(row);
    QCOMPARE(row->ip, demo.address());
    QCOMPARE(row->pass, QString::fromLatin1(DemoRegister::Password));

    // The register check against the row finds the simulator's serial number.
    ActivityLog log;
    CommandContext context{log, prompts};
    // The check gets the stored row's zn, ip and pass rather than the demo's own values, so it
    // proves the stored row reaches the running simulator.
    const CheckResult check = checkRegister(context, {row->zn, row->ip, row->pass});
    QVERIFY(check.read());
    QCOMPARE(check.serial(), QString::fromLatin1(DemoRegister::Serial));
    QCOMPARE(check.state.message, QStringLiteral("  сообщение Демонстраційний режим"));
    // RecordingPrompts collects messages instead of showing them; an empty list means the check
    // told the user nothing.
    QVERIFY(prompts.messages().isEmpty());
}

void TestDemoRegister::updatesItsRowOnTheNextRun()
{
    QTemporaryDir dir;
    RecordingPrompts prompts;
    Database database;
    database.open(dir.filePath(QStringLiteral("bazess.accdb")));
    // Another register already in the list stays as it is.
    RegisterRepository registers(database);
    // This row is added before either demo run, so it must stay first in all() with its address
    // untouched.
    registers.add({0, QStringLiteral("ZN0001"), QStringLiteral("127.0.0.1:1"), {}, {}});

    DemoRegister first, second;
    QVERIFY2(first.start(programFolder()), qPrintable(first.errorString()));
    first.enterInto(database);
    QVERIFY2(second.start(programFolder()), qPrintable(second.errorString()));
    // Two starts hand out different addresses, so comparing the row with second.address() tells an
    // updated row from one left over by the first run.
    QVERIFY(second.address() != first.address());
    second.enterInto(database);

    const QList<RegisterRow> rows = registers.all();
    // Two rows, not three: the second enterInto rewrote the demo's row instead of adding another.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).ip, QStringLiteral("127.0.0.1:1"));
    QCOMPARE(rows.at(1).zn, QString::fromLatin1(DemoRegister::Serial));
    QCOMPARE(rows.at(1).ip, second.address());
}

QTEST_MAIN(TestDemoRegister)
#include "tst_demoregister.moc"

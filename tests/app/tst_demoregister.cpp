#include "app/main/DemoRegister.h"
#include "core/RecordingPrompts.h"
#include "db/TForm2.h"
#include "register/RegisterCheck.h"

#include <QTemporaryDir>
#include <QTest>

// `orneta --demo`: the simulated register becomes a ready, active register.
class TestDemoRegister : public QObject {
    Q_OBJECT

private:
    static QString programFolder() { return qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin"); }

private slots:
    void entersAReadyRegister();
    void updatesItsRowOnTheNextRun();
};

void TestDemoRegister::entersAReadyRegister()
{
    QTemporaryDir dir;
    RecordingPrompts prompts;
    TForm2 form2;
    QVERIFY(form2.openAtStart(dir.filePath(QStringLiteral("bazess.accdb")), prompts));
    DemoRegister demo;
    QVERIFY2(demo.start(programFolder()), qPrintable(demo.errorString()));
    demo.enterInto(form2);

    QCOMPARE(form2.activeRegisterZn(), QString::fromLatin1(DemoRegister::Serial));
    const DataSet &row = *form2.qry_zn;
    QCOMPARE(row.text(QStringLiteral("ip")), demo.address());
    QCOMPARE(row.text(QStringLiteral("pass")), QString::fromLatin1(DemoRegister::Password));

    // The register check against the row finds the simulator's serial number.
    ActivityLog log;
    Session session;
    CommandContext context{log, prompts, session};
    QVERIFY(checkRegister(context, {row.text(QStringLiteral("zn")), row.text(QStringLiteral("ip")),
                                    row.text(QStringLiteral("pass"))}));
    QCOMPARE(session.RegisterSerial, QString::fromLatin1(DemoRegister::Serial));
    QCOMPARE(session.statusText, QStringLiteral("  сообщение Демонстраційний режим"));
    QVERIFY(prompts.messages().isEmpty());
}

void TestDemoRegister::updatesItsRowOnTheNextRun()
{
    QTemporaryDir dir;
    RecordingPrompts prompts;
    TForm2 form2;
    QVERIFY(form2.openAtStart(dir.filePath(QStringLiteral("bazess.accdb")), prompts));
    // Another register already in the list stays as it is.
    form2.qry_zn->insert();
    form2.qry_zn->setValue(QStringLiteral("zn"), QStringLiteral("ZN0001"));
    form2.qry_zn->setValue(QStringLiteral("ip"), QStringLiteral("127.0.0.1:1"));
    form2.qry_zn->post();

    DemoRegister first, second;
    QVERIFY2(first.start(programFolder()), qPrintable(first.errorString()));
    first.enterInto(form2);
    QVERIFY2(second.start(programFolder()), qPrintable(second.errorString()));
    QVERIFY(second.address() != first.address());
    second.enterInto(form2);

    QCOMPARE(form2.qry_zn->rowCount(), 2);
    QCOMPARE(form2.activeRegisterZn(), QString::fromLatin1(DemoRegister::Serial));
    QCOMPARE(form2.qry_zn->text(QStringLiteral("ip")), second.address());
    QVERIFY(form2.qry_zn->locate(QStringLiteral("zn"), QStringLiteral("ZN0001")));
    QCOMPARE(form2.qry_zn->text(QStringLiteral("ip")), QStringLiteral("127.0.0.1:1"));
}

QTEST_MAIN(TestDemoRegister)
#include "tst_demoregister.moc"

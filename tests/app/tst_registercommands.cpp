#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/TForm1.h"

#include <QAction>
#include <QLabel>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The register commands as the window runs them: the top panel follows the
// check, the menu entries and buttons reach the register.
class TestRegisterCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkFillsTopPanel()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({"--password", "77", "--model", "MG-07.02", "--serial", "SN42", "--message", "Зміна"}),
                 qPrintable(sim.errorString()));
        RunState run;
        TForm1 form(run.context());
        form.setActiveRegisterSource([&] { return RegisterTarget{"SN42", sim.address(), "77"}; });
        auto *button = form.findChild<QPushButton *>(QStringLiteral("подключить"));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("MG-07.02"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("SN42"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("LabelStat"))->text(), QStringLiteral("  сообщение Зміна"));
        QCOMPARE(run.session.RegisterSerial, QStringLiteral("SN42"));
        QVERIFY(run.prompts.messages().isEmpty());
        QVERIFY(run.log.lines().contains(QStringLiteral("Get запрос /cgi/state ")));
    }

    // While the register takes its time the window goes on handling its events
    // (timers, repaints) under a busy cursor.
    void slowRegisterShowsTheWait()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({"--password", "77", "--delay-ms", "700"}), qPrintable(sim.errorString()));
        RunState run;
        TForm1 form(run.context());
        form.show();
        form.setActiveRegisterSource([&] { return RegisterTarget{"SN", sim.address(), "77"}; });
        int ticks = 0;
        int busyTicks = 0;
        QTimer probe;
        probe.setInterval(50);
        QObject::connect(&probe, &QTimer::timeout, &form, [&] {
            ++ticks;
            const QCursor *cursor = QGuiApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor)
                ++busyTicks;
        });
        probe.start();
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("подключить")), Qt::LeftButton);
        probe.stop();
        QVERIFY2(ticks > 3, qPrintable(QString::number(ticks)));
        QCOMPARE(busyTicks, ticks);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(run.session.RegisterSerial, QStringLiteral("SM4101000001"));
    }

    void registrationMenu()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({"--password", "77"}), qPrintable(sim.errorString()));
        RunState run;
        TForm1 form(run.context());
        form.setActiveRegisterSource([&] { return RegisterTarget{"SN", sim.address(), "77"}; });
        QAction *registration = part<QAction>(&form, "N15"), *cancel = part<QAction>(&form, "N16");
        QVERIFY(registration->isEnabled() && cancel->isEnabled());
        registration->trigger();
        QVERIFY(run.prompts.lastMessage().startsWith(QStringLiteral("РРО «ОРНЕТА»: ")));
        QVERIFY(run.prompts.lastMessage().contains(QStringLiteral("127.0.0.1")));
        cancel->trigger();
        QVERIFY(!run.prompts.lastMessage().contains(QStringLiteral("127.0.0.1")));
    }
};

QTEST_MAIN(TestRegisterCommands)
#include "tst_registercommands.moc"

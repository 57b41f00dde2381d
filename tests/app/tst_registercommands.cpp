#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// The register commands as the window runs them: the top panel follows the
// check, the menu entries and buttons reach the register.
class TestRegisterCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkFillsTopPanel()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--password"_s, u"77"_s, u"--model"_s, u"MG-07.02"_s, u"--serial"_s, u"SN42"_s,
                            u"--message"_s, u"Зміна"_s}),
                 qPrintable(sim.errorString()));
        RunState run;
        MainWindow form(run.context());
        form.setActiveRegisterSource([&] { return RegisterTarget{u"SN42"_s, sim.address(), u"77"_s}; });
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
        QVERIFY2(sim.start({u"--password"_s, u"77"_s, u"--delay-ms"_s, u"700"_s}), qPrintable(sim.errorString()));
        RunState run;
        MainWindow form(run.context());
        form.show();
        form.setActiveRegisterSource([&] { return RegisterTarget{u"SN"_s, sim.address(), u"77"_s}; });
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
        QVERIFY2(sim.start({u"--password"_s, u"77"_s}), qPrintable(sim.errorString()));
        RunState run;
        MainWindow form(run.context());
        form.setActiveRegisterSource([&] { return RegisterTarget{u"SN"_s, sim.address(), u"77"_s}; });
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

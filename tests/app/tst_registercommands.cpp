/*
 * Drives the main window's register commands against a SimulatedRegister that each test starts
 * itself, and checks that a command runs on the "RegisterCommands" worker while the window's event
 * loop keeps turning. Each test builds a RunState, hands its context to a MainWindow, and points
 * the window at the simulator through setActiveRegisterSource, whose lambda supplies the target a
 * command uses. Results are read back from the window's labels, its "CommandBar", and the prompts
 * and log that RunState records. An empty prompt list means the command ended without asking or
 * telling the user anything.
 */
#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/MainWindow.h"
#include "app/widgets/GoodsGridView.h"
#include "core/Worker.h"
#include "goods/GoodsGrid.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// The register commands as the window runs them: off the window's thread, one
// at a time, the top panel following the check, "Стоп" beside the tabs.
class TestRegisterCommands : public QObject
{
    Q_OBJECT
private:
    // A button or a menu entry of the window, pressed.
    static void press(MainWindow &form, const QString &name)
    {
        // The data rows name both kinds of control: a name that matches a push button is clicked,
        // and any other name is found through part as a QAction and triggered.
        if (auto *button = form.findChild<QPushButton *>(name))
            button->click();
        else
            part<QAction>(&form, qPrintable(name))->trigger();
    }

private Q_SLOTS:
    void checkFillsTopPanel()
    {
        // The simulator is given a password, model, serial and message, so each top-panel label
        // can be compared with a value passed in here.
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--password"_s, u"77"_s, u"--model"_s, u"MG-07.02"_s, u"--serial"_s, u"SN42"_s,
                            u"--message"_s, u"Зміна"_s}),
                 qPrintable(sim.errorString()));
        RunState run;
        MainWindow form(run.context(), run.start);
        // The lambda captures sim by reference; sim is declared before form, so it outlives the
        // window and every call the window makes to the lambda.
        form.setActiveRegisterSource([&] { return RegisterTarget{u"SN42"_s, sim.address(), u"77"_s}; });
        auto *button = form.findChild<QPushButton *>(QStringLiteral("подключить"));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Checking right after the click shows the command was handed to the worker rather than
        // run to the end inside the click handler.
        QVERIFY(!button->isEnabled()); // one register command at a time
        // QTRY_VERIFY spins the event loop until the worker is done, and that event loop is what
        // carries the results back to the labels.
        QTRY_VERIFY(!form.commandsRunning());
        QVERIFY(button->isEnabled());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("MG-07.02"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("SN42"));
        // The status label holds the simulator's message after two spaces and the word сообщение.
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("LabelStat"))->text(), QStringLiteral("  сообщение Зміна"));
        QVERIFY(run.prompts.messages().isEmpty());
        // QStringList::contains matches whole entries, so the trailing space is part of the
        // expected log line.
        QVERIFY(run.log.lines().contains(QStringLiteral("Get запрос /cgi/state ")));
    }

    // Against a slow or trickling register the window goes on: its timers fire
    // and a tab click is handled while the command waits, the command bar shows
    // the wait, and its "Стоп" ends the command within a second without a word.
    void slowRegisterKeepsTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("simulator");
        // A 1500 ms delay is longer than the 1000 ms allowed after Стоп, so a command that waited
        // for the answer instead of stopping would fail the timing check below.
        const QStringList slow{u"--delay-ms"_s, u"1500"_s};
        QTest::newRow("проверить РРО, slow") << "подключить" << slow;
        // --trickle takes one request path, whose answer is sent slowly; each trickling row names
        // the path its command requests.
        QTest::newRow("проверить РРО, trickling") << "подключить" << QStringList{u"--trickle"_s, u"/cgi/state"_s};
        QTest::newRow("Считать Коды, slow") << "считать" << slow;
        QTest::newRow("Считать Коды, trickling") << "считать" << QStringList{u"--trickle"_s, u"/cgi/tbl/PLU"_s};
        QTest::newRow("Записать Коды, slow") << "Записать" << slow;
        // Commands without a labelled button are named by object name, such as Button3, N15 or
        // N16, and press resolves each of them.
        QTest::newRow("Удалить все Коды, slow") << "Button3" << slow;
        QTest::newRow("Регистрация ПК в РРО, slow") << "N15" << slow;
        QTest::newRow("Отмена Регистрации, slow") << "N16" << slow;
        QTest::newRow("header lines, slow") << "Button5" << slow;
    }
    void slowRegisterKeepsTheWindowAnswering()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, simulator);
        SimulatedRegister sim;
        QVERIFY2(sim.start(simulator), qPrintable(sim.errorString()));
        RunState run;
        MainWindow form(run.context(), run.start);
        // A goods write keeps its history there.
        QTemporaryDir folder;
        QVERIFY(form.openDatabase(folder.filePath(u"bazess.accdb"_s)));
        form.setActiveRegisterSource([&] { return RegisterTarget{u"SN"_s, sim.address(), sim.password()}; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        GoodsGrid &grid = part<GoodsGridView>(&form, "StringGrid1")->goods();
        grid.setRowTexts(1, {u"1"_s, u""_s, u"Хліб"_s, u"9.00"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u""_s});
        Worker *commands = part<Worker>(&form, "RegisterCommands");
        QWidget *bar = part<QWidget>(&form, "CommandBar");
        QTabWidget *tabs = part<QTabWidget>(&form, "PageControl1");
        int ticks = 0;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { ++ticks; });
        // Ten ticks of a 20 ms timer need at least 200 ms of a turning event loop. A command that
        // blocked the window's thread would keep the ticks from arriving.
        probe.start(20);

        press(form, command);
        QVERIFY(commands->isRunning());
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(ticks >= 10);
        // The click lands in the centre of tab 2, so the change of page shows mouse input is
        // handled while the command is still running.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        QCOMPARE(tabs->currentIndex(), 2);
        QVERIFY(commands->isRunning());

        QElapsedTimer sinceStop;
        sinceStop.start();
        QTest::mouseClick(part<QPushButton>(bar, "commandStop"), Qt::LeftButton);
        // 2000 ms is only how long the test waits; the one-second limit is checked separately
        // against sinceStop.
        QTRY_VERIFY_WITH_TIMEOUT(!commands->isRunning(), 2000);
        QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
        QVERIFY(!bar->isVisible());
        // On failure, the last message shows what the stopped command told the user.
        QVERIFY2(run.prompts.messages().isEmpty(), qPrintable(run.prompts.lastMessage()));
        // The grid the command left is the one it found.
        QCOMPARE(grid.cell(GoodsGrid::Name, 1), QStringLiteral("Хліб"));
        // The check button is enabled again, so the one-command lock is released after a stop as
        // well as after a normal end.
        QVERIFY(part<QPushButton>(&form, "подключить")->isEnabled());
    }

    // Registration and its cancel share the one-command lock, so triggering either disables both
    // until the worker finishes.
    void registrationMenu()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--password"_s, u"77"_s}), qPrintable(sim.errorString()));
        RunState run;
        MainWindow form(run.context(), run.start);
        form.setActiveRegisterSource([&] { return RegisterTarget{u"SN"_s, sim.address(), u"77"_s}; });
        QAction *registration = part<QAction>(&form, "N15"), *cancel = part<QAction>(&form, "N16");
        QVERIFY(registration->isEnabled() && cancel->isEnabled());
        registration->trigger();
        QVERIFY(!registration->isEnabled() && !cancel->isEnabled());
        QTRY_VERIFY(!form.commandsRunning());
        QVERIFY(run.prompts.lastMessage().startsWith(QStringLiteral("РРО «ОРНЕТА»: ")));
        QVERIFY(run.prompts.lastMessage().contains(QStringLiteral("127.0.0.1")));
        cancel->trigger();
        QTRY_VERIFY(!form.commandsRunning());
        // The same lastMessage is read after each command, so this check relies on the cancel
        // having replaced the registration's message.
        QVERIFY(!run.prompts.lastMessage().contains(QStringLiteral("127.0.0.1")));
    }
};

// QTEST_MAIN rather than a GUI-less main, because these tests show, click and type into real
// widgets.
QTEST_MAIN(TestRegisterCommands)
#include "tst_registercommands.moc"

/*
 * Opens a MainWindow on an empty database in a temporary folder, presses every button or menu
 * entry by object name, and compares the last message recorded by RecordingPrompts with the
 * expected text. An empty expected text means the command must finish without showing any message.
 * init builds the folder, the run state and the window anew for each data row, and cleanup
 * destroys them in reverse order, window first, because the window was built from the state's
 * context. The custom main creates a GuardedApplication so that the second test can route a
 * throwing event through that application's handler.
 */
#include "RunState.h"
#include "TestParts.h"
#include "app/tabs/GoodsTab.h"
#include "app/main/GuardedApplication.h"
#include "app/tabs/JournalTab.h"
#include "app/tabs/RegistersTab.h"
#include "app/tabs/SalesTab.h"
#include "app/main/MainWindow.h"
#include "core/AppError.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <new>
#include <vector>

// A first start without any register: every command of the window either does
// its work or says why it cannot. Exceptions are shown as the application's
// top-level handler shows them.
class TestFirstStart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyCommandExplainsItself_data();
    void everyCommandExplainsItself();
    void escapedFailureSaysWhatHappened_data();
    void escapedFailureSaysWhatHappened();

private:
    QAction *menuEntry(const QString &name) const;
    QString run(const std::function<void()> &command);

    // Held through pointers so that init can build fresh objects for every data row and cleanup
    // can destroy them in a fixed order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RunState> m_state;
    std::unique_ptr<MainWindow> m_form1;
};

void TestFirstStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<RunState>();
    m_form1 = std::make_unique<MainWindow>(m_state->context(), m_state->start);
    // Both hooks are replaced so that a command which would open a link or start another instance
    // stays inside the test process.
    m_form1->openExternal = [](const QUrl &) {};
    m_form1->startInstance = [](const QString &, const QString &) { return false; };
    // The path contains a "bazes" subfolder that the new temporary directory does not yet hold;
    // the test requires openDatabase to succeed anyway.
    QVERIFY(m_form1->openDatabase(m_dir->filePath(QStringLiteral("bazes/bazess.accdb"))));
    m_form1->show();
}

void TestFirstStart::cleanup()
{
    m_form1.reset();
    m_state.reset();
    m_dir.reset();
}

QAction *TestFirstStart::menuEntry(const QString &name) const
{
    return m_form1->menuBar()->findChild<QAction *>(name);
}

// Runs a command as the event loop would and returns "Caption: text" of its last message.
QString TestFirstStart::run(const std::function<void()> &command)
{
    // The list is emptied first, so lastMessage can only return a message shown by this command
    // and never one left over from an earlier row.
    m_state->prompts.prompts.clear();
    try {
        // An AppError is turned into a message captioned with the application name, as the
        // top-level handler would show it; any other exception leaves run and fails the test.
        command();
    } catch (const AppError &error) {
        m_state->prompts.message(QCoreApplication::applicationName(), error.text());
    }
    // Background commands end before the answer is judged.
    QDeadlineTimer deadline(20000);
    // Waits at most 20 s for commands the window still runs in the background, handling events in
    // 50 ms slices; after the deadline the answer is judged anyway.
    while (m_form1->commandsRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more pass delivers anything posted as the last command finished, before its message is
    // read.
    QCoreApplication::processEvents();
    return m_state->prompts.lastMessage();
}

void TestFirstStart::everyCommandExplainsItself_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // Every command that needs the register must give this same text, because no IP address has
    // been entered on the registration tab.
    const QString noLink =
        QStringLiteral("Ошибка: Нет связи с РРО. Проверте настройки\nне задан IP-адрес РРО (вкладка «Регистрация PPO»)");
    QTest::newRow("check") << "подключить" << noLink;
    // Exchanges the commands leave unguarded end the command with a failure
    // box as well.
    const QString noAddress = noLink;
    QTest::newRow("read goods") << "считать" << noAddress;
    QTest::newRow("write goods") << "Записать" << noLink;
    QTest::newRow("clear register goods") << "Button3" << noLink;
    QTest::newRow("header") << "Button5" << noAddress;
    QTest::newRow("journal download") << "Button2" << noLink;
    QTest::newRow("register computer") << "N15" << noLink;
    QTest::newRow("cancel registration") << "N16" << noLink;
    // These commands work on the grid, the journal or a cancelled file dialog, and must end
    // without showing any message.
    QTest::newRow("sort goods") << "Button7" << QString();
    QTest::newRow("UKT ZED fill") << "Button9" << QString();
    QTest::newRow("delete journal") << "btn1" << QString();
    QTest::newRow("apply sales filter") << "Button4" << QString();
    QTest::newRow("open CSV, cancelled") << "C1" << QString();
    QTest::newRow("save CSV, cancelled") << "C2" << QString();
    QTest::newRow("open workbook, cancelled") << "X2" << QString();
    QTest::newRow("save workbook, cancelled") << "X3" << QString();
    QTest::newRow("copy") << "menuCopy" << QString();
    QTest::newRow("paste") << "menuPaste" << QString();
    QTest::newRow("clear grid") << "menuClearAll" << QString();
    // Each entry serves both as the data row's name and as the object name that the test looks up.
    for (const char *report : {"N23", "N24", "N25", "N26", "g3", "N31", "G2"})
        QTest::newRow(report) << report << QString();
}

void TestFirstStart::everyCommandExplainsItself()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    // A command may be either a button or a menu action; one of them must exist and be enabled, so
    // a disabled entry fails here instead of silently doing nothing.
    auto *button = m_form1->findChild<QPushButton *>(command);
    QAction *action = menuEntry(command);
    QVERIFY2(button || action, qPrintable(command));
    QVERIFY(button ? button->isEnabled() : action->isEnabled());
    const QString shown = run([&] { button ? button->click() : action->trigger(); });
    QCOMPARE(shown, expected);
}

namespace
{
// An object whose events end in a failure of the run-time library.
class FailingObject : public QObject
{
public:
    explicit FailingObject(bool memory) : m_memory(memory) {}
    // Either throws std::bad_alloc or calls at(3) on an empty vector, which throws
    // std::out_of_range; the comparison only gives the expression a bool type and is never
    // reached.
    bool event(QEvent *) override
    {
        if (m_memory)
            throw std::bad_alloc();
        return std::vector<int>().at(3) != 0;
    }

private:
    bool m_memory;
};
} // namespace

// A failure of the run-time library that escapes a command is shown in the
// program's words first; its own English text is at most a detail below.
void TestFirstStart::escapedFailureSaysWhatHappened_data()
{
    QTest::addColumn<bool>("memory");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("out of memory") << true << QStringLiteral("Ошибка: Не хватает памяти: действие прервано");
    QTest::newRow("range check") << false
                                 << QStringLiteral("Ошибка: Действие прервано из-за внутренней ошибки программы");
}

void TestFirstStart::escapedFailureSaysWhatHappened()
{
    QFETCH(bool, memory);
    // The cast relies on main having built a GuardedApplication. The prompts are attached only for
    // this one send and detached afterwards, because cleanup destroys the state that owns them.
    auto *app = static_cast<GuardedApplication *>(QCoreApplication::instance());
    app->setPrompts(&m_state->prompts);
    FailingObject failing(memory);
    QEvent event(QEvent::User);
    // sendEvent returns false because the handler caught the throw and the event counts as not
    // handled.
    QVERIFY(!QCoreApplication::sendEvent(&failing, &event));
    app->setPrompts(nullptr);
    // Only the first line is compared; any lines below it may carry the library's own text.
    QTEST(m_state->prompts.lastMessage().section(QLatin1Char('\n'), 0, 0), "firstLine");
}

int main(int argc, char **argv)
{
    // Built before the test object, because the window, the clicks and the escaped-failure test
    // all need the application instance.
    GuardedApplication app(argc, argv);
    TestFirstStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firststart.moc"

/*
 * Tests the main window against a real database file made afresh for each test. init seeds two
 * registers (AB1 and CD2), two abbreviations and two codes, then builds a RunState and a
 * MainWindow on it; cleanup tears them down in the reverse order. Widgets are found by object name
 * through part<>. Prompts go to RecordingPrompts, which records each one and takes its yes/no
 * answers from confirmAnswers. The commands() table drives two data-driven tests: one checks that
 * the table matches the window's actions, the other triggers each action and looks for the Effect
 * it should leave.
 */
#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/MainWindow.h"
#include "app/models/QueryTableModel.h"
#include "app/models/RecordTableModel.h"
#include "app/reports/ReportWindow.h"
#include "app/tabs/CodesTab.h"
#include "app/tabs/JournalTab.h"
#include "app/widgets/GoodsGridView.h"
#include "app/widgets/RecordGridView.h"
#include "app/widgets/RecordMemo.h"
#include "app/widgets/RecordNavigator.h"
#include "db/QueryRows.h"
#include "db/Statement.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/RegisterRepository.h"
#include "goods/GoodsGrid.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The main window over a real database file: every tab and menu command
// reaches the database.
class TestDataBinding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    // Both command tests work from commands(): the first proves the table names exactly the
    // window's actions, and the second runs each of them once.
    void everyCommandIsListed();
    void everyCommandIsConnected_data();
    void everyCommandIsConnected();
    void tabsAreFilled();
    void headerLandsInTheActiveRegistersRow();
    void choosingARegisterRestartsTheJournalAtOne();
    void anotherRegisterClearsTheTopPanel_data();
    void anotherRegisterClearsTheTopPanel();
    void noOtherRegisterWhileTheJournalDownloads();
    void uktZedFillReadsTheAbbreviationTable();
    void codeRefreshReachesBothPickLists();
    void uktZedCodeKeepsItsLeadingZero();
    void popupDeleteRemovesTheFocusedAbbreviation();
    void restoreAsksFirst();
    void deletionsAskFirst_data();
    void deletionsAskFirst();
    void untypedGoodsGetATypeOnTheCodesTab();
    void salesLinesAreReadWhenTheTabIsShown();

private:
    // Makes the listed register `zn` the active one, at the simulator's address.
    void pointActiveAt(const QString &zn, const SimulatedRegister &sim);
    // The rows of a grid of the window.
    RecordTableModel &records(const char *grid) const
    {
        // Only a RecordGridView has a record model with locate, edit and post; grids with other
        // models are counted through rowsOf.
        return *part<RecordGridView>(m_form1.get(), grid)->recordModel();
    }
    // rowsOf works on any QTableView's model, so it also counts grids such as dbgrd3, whose model
    // is a QueryTableModel.
    int rowsOf(const char *grid) const { return part<QTableView>(m_form1.get(), grid)->model()->rowCount(); }

    // The folder holding bazess.accdb; cleanup resets it last, after the window that has that file
    // open.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RunState> m_run;
    // Built from m_run's context and start, so cleanup resets it before m_run.
    std::unique_ptr<MainWindow> m_form1;
};

// A new temporary folder per test means each test sees only the rows seeded here, plus whatever it
// inserts itself.
void TestDataBinding::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // uktZedCodeKeepsItsLeadingZero reopens this same path to check what was saved.
    const QString path = m_dir->filePath(QStringLiteral("bazess.accdb"));
    {
        Database db;
        db.open(path);
        db.exec(QStringLiteral("INSERT INTO tb_zn (zn, ip, pass, inf) VALUES ('AB1', '127.0.0.1:1', 'p1', ''),"
                               " ('CD2', '127.0.0.1:1', 'p2', '')"));
        // Two abbreviations, so DBGrid5 starts with two rows; a goods name beginning with ПИВО is
        // expected to get code 2203.
        db.exec(QStringLiteral("INSERT INTO tb_k (name_pr, type, kf) VALUES ('', 'ПИВО', 2203), ('', 'СИР', 406)"));
        // The same two codes, which together with an empty first entry make the three items
        // codeRefreshReachesBothPickLists expects in ComboBox1.
        db.exec(QStringLiteral("INSERT INTO tb_kf (kf) VALUES (2203), (406)"));
    }
    m_run = std::make_unique<RunState>();
    m_form1 = std::make_unique<MainWindow>(m_run->context(), m_run->start); // "Перезапустить" returns here
    QVERIFY(m_form1->openDatabase(path));
    // Shown, so the visibility checks mean something: menuExit must hide the window, and Form3
    // must start hidden.
    m_form1->show();
}

// locate also makes the found row current, which makes that register the active one. The edit,
// setValue and post steps then save the simulator's address in its ip column.
void TestDataBinding::pointActiveAt(const QString &zn, const SimulatedRegister &sim)
{
    RecordTableModel &registers = records("DBGrid2");
    // A failed QVERIFY here returns only from this helper; the test records the failure and its
    // later checks run against whatever row is current.
    QVERIFY(registers.locate(QStringLiteral("zn"), zn));
    registers.edit();
    registers.setValue(QStringLiteral("ip"), sim.address());
    registers.post();
}

// Window first, then the run state whose context it was built from, then the folder with the
// database file.
void TestDataBinding::cleanup()
{
    m_form1.reset();
    m_run.reset();
    m_dir.reset();
}

namespace
{
// What a command leaves behind that a test can see.
enum class Effect {
    OpenDialog,          // a file dialog to open
    SaveDialog,          // a file dialog to save
    Question,            // a yes/no question
    Message,             // a message box
    Clipboard,           // the clipboard's text
    GoodsCell,           // a cell of the goods grid
    ReportWindow,        // the report window shown
    ExternalLink,        // a document or page opened outside
    NewInstance,         // the program started anew
    WindowClosed,        // the main window closed
    DocumentDeleted,     // a document of the journal gone
    AbbreviationDeleted, // a row of the abbreviation table gone
    PeriodAsked,         // the period dialog, and the report once it is given
};

// Every command of the window: its action (by object name, or by its pop-up
// menu and text) and its effect.
const QList<std::pair<QString, Effect>> &commands()
{
    // Built once. A name is either an action's object name or, for an unnamed action, "menu/text"
    // with the text exactly as shown, shortcut included.
    static const QList<std::pair<QString, Effect>> list{
        {u"X2"_s, Effect::OpenDialog},
        {u"C1"_s, Effect::OpenDialog},
        {u"X3"_s, Effect::SaveDialog},
        {u"C2"_s, Effect::SaveDialog},
        {u"menuRestart"_s, Effect::NewInstance},
        {u"N29"_s, Effect::Question},
        {u"menuExit"_s, Effect::WindowClosed},
        {u"menuCopy"_s, Effect::Clipboard},
        {u"menuPaste"_s, Effect::GoodsCell},
        {u"menuClearAll"_s, Effect::Question},
        {u"N15"_s, Effect::Message},
        {u"N16"_s, Effect::Message},
        {u"N23"_s, Effect::ReportWindow},
        {u"N24"_s, Effect::ReportWindow},
        {u"N25"_s, Effect::ReportWindow},
        {u"N26"_s, Effect::ReportWindow},
        {u"g3"_s, Effect::ReportWindow},
        {u"N31"_s, Effect::ReportWindow},
        {u"G2"_s, Effect::PeriodAsked},
        // The help files are not in the test's folder: the user is told so.
        {u"menuHelpConnect"_s, Effect::Message},
        {u"menuHelpErrors"_s, Effect::Message},
        {u"menuAboutDeveloper"_s, Effect::ExternalLink},
        {u"menuAboutProgram"_s, Effect::Message},
        {u"PopupMenu1/Копировать Ctrl+C"_s, Effect::Clipboard},
        {u"PopupMenu1/Вставить Ctrl+V"_s, Effect::GoodsCell},
        {u"PopupMenu1/Очистить всё Ctrl+X"_s, Effect::Question},
        {u"N30"_s, Effect::DocumentDeleted},
        {u"JournalSaveAs"_s, Effect::SaveDialog},
        {u"PopupMenu5/Удалить"_s, Effect::AbbreviationDeleted},
    };
    return list;
}

// For example, an unnamed action under PopupMenu1 with the text "Копировать Ctrl+C" yields
// "PopupMenu1/Копировать Ctrl+C", the form commands() uses.
QString nameOf(const QAction *action)
{
    if (!action->objectName().isEmpty())
        return action->objectName();
    return action->parent()->objectName() + QLatin1Char('/') + action->text();
}

// The window's commands: its actions but sub-menus, separators and the export
// entries that are never shown.
QList<QAction *> commandActions(MainWindow &form)
{
    // Skips actions that open sub-menus, separators and every action whose name starts with
    // menuExport; each remaining action must be in commands().
    QList<QAction *> actions;
    for (QAction *action : form.findChildren<QAction *>())
        if (!action->menu() && !action->isSeparator() && !action->objectName().startsWith(QLatin1String("menuExport")))
            actions.append(action);
    return actions;
}
} // namespace

// Both lists are sorted before comparing, so order does not matter, but duplicates do: a name
// listed twice, or two actions with one name, make the lists differ.
void TestDataBinding::everyCommandIsListed()
{
    QStringList found;
    for (QAction *action : commandActions(*m_form1))
        found.append(nameOf(action));
    QStringList listed;
    for (const auto &command : commands())
        listed.append(command.first);
    found.sort();
    listed.sort();
    QCOMPARE(found, listed);
}

void TestDataBinding::everyCommandIsConnected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("effect");
    // Each row is named after its command, so a failure report names the action that failed.
    for (const auto &[name, effect] : commands())
        QTest::newRow(qPrintable(name)) << name << int(effect);
}

void TestDataBinding::everyCommandIsConnected()
{
    QFETCH(QString, name);
    QFETCH(int, effect);
    QAction *action = nullptr;
    // If two actions shared a name the last would win; everyCommandIsListed fails in that case.
    for (QAction *a : commandActions(*m_form1))
        if (nameOf(a) == name)
            action = a;
    QVERIFY(action);
    // Each command must be usable right after the database is opened, with nothing selected or
    // typed.
    QVERIFY(action->isEnabled());

    QStringList opened;
    // Both hooks are replaced, so no page opens and no program starts; the test only counts the
    // calls.
    m_form1->openExternal = [&opened](const QUrl &url) { opened << url.toString(); };
    int started = 0;
    m_form1->startInstance = [&started](const QString &, const QString &) {
        ++started;
        return false;
    };
    QClipboard *clipboard = QApplication::clipboard();
    // Copy is proven by any change to this text. Paste is proven by "7" arriving in the current
    // cell, with the tab and line end not being taken into the cell.
    clipboard->setText(QStringLiteral("7\t\r\n"));
    GoodsGridView &goodsView = *part<GoodsGridView>(m_form1.get(), "StringGrid1");
    GoodsGrid &grid = goodsView.goods();
    // The cell both paste commands should fill.
    goodsView.setCurrentCell(0, 1);
    // N30 needs a document to delete: one Z report and one receipt of AB1, after which the journal
    // is reloaded and shows exactly one row.
    if (name == QLatin1String("N30")) {
        // A document of the active register to delete.
        m_form1->database().exec(QStringLiteral("INSERT INTO tb_z (zn, z) VALUES ('AB1', 1)"));
        m_form1->database().exec(QStringLiteral("INSERT INTO tb_ch (di_chek, z, zn) VALUES (5, 1, 'AB1')"));
        part<JournalTab>(m_form1.get(), "JournalTab")->reload();
        QCOMPARE(rowsOf("dbgrd1"), 1);
    }
    // Nothing is queued in confirmAnswers, yet the deletion effects expect a row gone, so these
    // checks rely on an unanswered confirmation letting the deletion go ahead.
    const int abbreviations = rowsOf("DBGrid5");

    action->trigger();

    // True if any prompt of that kind was recorded during the trigger, whatever came before or
    // after it.
    auto prompted = [this](RecordingPrompts::Prompt::Kind kind) {
        for (const RecordingPrompts::Prompt &p : m_run->prompts.prompts)
            if (p.kind == kind)
                return true;
        return false;
    };
    switch (Effect(effect)) {
    case Effect::OpenDialog: QVERIFY(prompted(RecordingPrompts::Prompt::OpenFile)); break;
    case Effect::SaveDialog: QVERIFY(prompted(RecordingPrompts::Prompt::SaveFile)); break;
    case Effect::Question: QVERIFY(prompted(RecordingPrompts::Prompt::Confirm)); break;
    // QTRY because a message may be recorded only after the trigger has returned, once queued work
    // has run.
    case Effect::Message: QTRY_VERIFY(prompted(RecordingPrompts::Prompt::Message)); break;
    case Effect::Clipboard: QVERIFY(clipboard->text() != QStringLiteral("7\t\r\n")); break;
    case Effect::GoodsCell: QCOMPARE(grid.cell(0, 1), QStringLiteral("7")); break;
    case Effect::ReportWindow:
        QVERIFY(part<ReportWindow>(m_form1.get(), "Form3")->isVisible());
        // Waits until the report's commands have finished, so the next test's init and this test's
        // cleanup do not overlap with them.
        QTRY_VERIFY(!m_form1->commandsRunning());
        break;
    case Effect::ExternalLink: QCOMPARE(opened.size(), 1); break;
    case Effect::NewInstance: QCOMPARE(started, 1); break;
    case Effect::WindowClosed: QVERIFY(!m_form1->isVisible()); break;
    case Effect::DocumentDeleted:
        QCOMPARE(rowsOf("dbgrd1"), 0);
        break;
    case Effect::AbbreviationDeleted:
        QCOMPARE(rowsOf("DBGrid5"), abbreviations - 1);
        break;
    case Effect::PeriodAsked: {
        // The period dialog is looked up by object name among the window's children; accepting it
        // gives the period, after which the report window must be open.
        auto *period = m_form1->findChild<QDialog *>(QStringLiteral("Order49Period"));
        QVERIFY(period && period->isVisible());
        period->accept();
        QVERIFY(part<ReportWindow>(m_form1.get(), "Form3")->isVisible());
        QTRY_VERIFY(!m_form1->commandsRunning());
        break;
    }
    }
}

void TestDataBinding::tabsAreFilled()
{
    // Right after init: Button5 is enabled, each tab holds its grid and the report window is
    // hidden.
    QVERIFY(part<QPushButton>(m_form1.get(), "Button5")->isEnabled());
    QVERIFY(part<QWidget>(m_form1.get(), "TabJournal")->findChild<QWidget *>(QStringLiteral("dbgrd1")));
    QVERIFY(part<QWidget>(m_form1.get(), "TabSales")->findChild<QWidget *>(QStringLiteral("dbgrd3")));
    QVERIFY(part<QWidget>(m_form1.get(), "TabCodes")->findChild<RecordGridView *>(QStringLiteral("DBGrid5")));
    QVERIFY(!part<ReportWindow>(m_form1.get(), "Form3")->isVisible());
}

void TestDataBinding::headerLandsInTheActiveRegistersRow()
{
    SimulatedRegister sim;
    // The simulator's own error text becomes the failure message if it cannot start.
    QVERIFY2(sim.start({u"--password"_s, u"p2"_s, u"--header-line"_s, u"Магазин"_s}), qPrintable(sim.errorString()));
    RecordTableModel &registers = records("DBGrid2");
    pointActiveAt(QStringLiteral("CD2"), sim);

    // Button5 runs a command against the active register; commandsRunning goes false once that
    // command is done.
    part<QPushButton>(m_form1.get(), "Button5")->click();
    QTRY_VERIFY(!m_form1->commandsRunning());

    QCOMPARE(registers.text(QStringLiteral("zn")), QStringLiteral("CD2"));
    // Saved at once: it is what the register holds, and a re-read of the
    // register list by another command keeps it.
    QCOMPARE(registers.state(), RecordTableModel::Browse);
    // The row keeps the line end as "\r\n", while the memo shows it as "\n".
    QCOMPARE(registers.text(QStringLiteral("inf")), QStringLiteral("Магазин\r\n"));
    QCOMPARE(part<RecordMemo>(m_form1.get(), "DBMemo2")->toPlainText(), QStringLiteral("Магазин\n"));
    QCOMPARE(RegisterRepository(m_form1->database()).find(QStringLiteral("CD2"))->inf, QStringLiteral("Магазин\r\n"));
    // The header was read and saved with no message box shown.
    QVERIFY(m_run->prompts.messages().isEmpty());
}

void TestDataBinding::choosingARegisterRestartsTheJournalAtOne()
{
    // The journal's start number is set away from 1 so the reset to 1 can be seen.
    QLineEdit *from = part<QLineEdit>(part<JournalTab>(m_form1.get(), "JournalTab"), "Edit1");
    from->setText(QStringLiteral("17"));
    auto *lookup = part<QComboBox>(m_form1.get(), "DBLookupComboBox1");
    const int other = lookup->findText(QStringLiteral("CD2"));
    QVERIFY(other >= 0);
    lookup->setCurrentIndex(other);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // test emits it to act as the user.
    Q_EMIT lookup->activated(other);
    // Choosing in the lookup box also moves the register grid to that row.
    QCOMPARE(records("DBGrid2").text(QStringLiteral("zn")), QStringLiteral("CD2"));
    QCOMPARE(from->text(), QStringLiteral("1"));
}

// The model, serial and message the check read belong to the register it
// checked: choosing another one, in the lookup box or the register grid,
// brings the top panel back to its empty texts.
void TestDataBinding::anotherRegisterClearsTheTopPanel_data()
{
    QTest::addColumn<bool>("inGrid");
    QTest::newRow("lookup box") << false;
    QTest::newRow("register grid") << true;
}

void TestDataBinding::anotherRegisterClearsTheTopPanel()
{
    QFETCH(bool, inGrid);
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--serial"_s, u"AB1"_s, u"--password"_s, u"p1"_s, u"--model"_s, u"MG-07.02"_s, u"--message"_s,
                        u"Зміна"_s}),
             qPrintable(sim.errorString()));
    pointActiveAt(QStringLiteral("AB1"), sim);
    // QTRY's default wait of 5 seconds is raised to 20, giving the connection command more time to
    // finish.
    part<QPushButton>(m_form1.get(), "подключить")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form1->commandsRunning(), 20000);
    auto label = [this](const char *name) { return part<QLabel>(m_form1.get(), name)->text(); };
    QCOMPARE(label("Label1"), QStringLiteral("MG-07.02"));
    QCOMPARE(label("Label3"), QStringLiteral("AB1"));
    // The status label shows the register's message after the fixed prefix "  сообщение ".
    QCOMPARE(label("LabelStat"), QStringLiteral("  сообщение Зміна"));

    if (inGrid) {
        // Moving the grid's current row is itself a choice of register, as in pointActiveAt.
        QVERIFY(records("DBGrid2").locate(QStringLiteral("zn"), QStringLiteral("CD2")));
    } else {
        auto *lookup = part<QComboBox>(m_form1.get(), "DBLookupComboBox1");
        const int other = lookup->findText(QStringLiteral("CD2"));
        lookup->setCurrentIndex(other);
        Q_EMIT lookup->activated(other);
    }
    // "Марка", "PPO" and an empty status are the texts the panel shows when no register has been
    // checked.
    QCOMPARE(label("Label1"), QStringLiteral("Марка"));
    QCOMPARE(label("Label3"), QStringLiteral("PPO"));
    QCOMPARE(label("LabelStat"), QString());
}

// The journal download keeps to its register: while it runs, neither the lookup
// box nor the register grid can choose another.
void TestDataBinding::noOtherRegisterWhileTheJournalDownloads()
{
    SimulatedRegister sim;
    // The delay keeps the download running past the checks made right after the click.
    QVERIFY2(sim.start({u"--serial"_s, u"CD2"_s, u"--password"_s, u"p2"_s, u"--z-reports"_s, u"2"_s, u"--delay-ms"_s,
                        u"100"_s}),
             qPrintable(sim.errorString()));
    pointActiveAt(QStringLiteral("CD2"), sim);

    // The job is found by its type alone; the spy is made before the click so the finished signal
    // cannot be missed.
    JournalJob &job = *part<JournalJob>(part<JournalTab>(m_form1.get(), "JournalTab"));
    QSignalSpy finished(&job, &JournalJob::finished);
    part<QPushButton>(part<JournalTab>(m_form1.get(), "JournalTab"), "Button2")->click();
    QVERIFY(job.isRunning());
    QVERIFY(!part<QComboBox>(m_form1.get(), "DBLookupComboBox1")->isEnabled());
    QVERIFY(!part<RecordGridView>(m_form1.get(), "DBGrid2")->isEnabled());
    QVERIFY(!part<RecordNavigator>(m_form1.get(), "DBNavigator1")->isEnabled());
    QVERIFY(finished.wait(30000));
    // Once the job has finished, all three controls that choose a register are enabled again.
    QCOMPARE(job.outcome(), JournalUpdate::Completed);
    QVERIFY(part<QComboBox>(m_form1.get(), "DBLookupComboBox1")->isEnabled());
    QVERIFY(part<RecordGridView>(m_form1.get(), "DBGrid2")->isEnabled());
    QVERIFY(part<RecordNavigator>(m_form1.get(), "DBNavigator1")->isEnabled());
}

void TestDataBinding::uktZedFillReadsTheAbbreviationTable()
{
    GoodsGrid &grid = part<GoodsGridView>(m_form1.get(), "StringGrid1")->goods();
    // Row 1's name begins with the abbreviation ПИВО, so Button9 gives it 2203; row 2's Хліб
    // matches no abbreviation and its code stays empty.
    grid.setCell(GoodsGrid::Code, 1, QStringLiteral("1"));
    grid.setCell(GoodsGrid::Name, 1, QStringLiteral("ПИВО світле"));
    grid.setCell(GoodsGrid::Code, 2, QStringLiteral("2"));
    grid.setCell(GoodsGrid::Name, 2, QStringLiteral("Хліб"));
    part<QPushButton>(m_form1.get(), "Button9")->click();
    QCOMPARE(grid.cell(GoodsGrid::UktZed, 1), QStringLiteral("2203"));
    QCOMPARE(grid.cell(GoodsGrid::UktZed, 2), QString());
}

void TestDataBinding::codeRefreshReachesBothPickLists()
{
    auto *codes = part<CodesTab>(m_form1.get(), "CodesTab");
    QComboBox *selector = part<QComboBox>(m_form1.get(), "ComboBox1");
    // One empty item followed by the two seeded codes.
    QCOMPARE(selector->count(), 3);
    QCOMPARE(selector->itemText(0), QString());

    RecordTableModel &table = records("DBGrid7");
    table.insert();
    table.setValue(QStringLiteral("kf"), QStringLiteral("2203100000"));
    table.post();
    // Posting the new code does not reach the pick lists on its own; only the navigator's Refresh
    // does.
    QCOMPARE(selector->count(), 3); // not before the refresh

    part<RecordNavigator>(codes, "DBNavigator3")->click(RecordNavigator::Refresh);
    QCOMPARE(selector->count(), 4);
    QCOMPARE(selector->itemText(3), QStringLiteral("2203100000"));
    // The codes table now holds 2203, 406 and the new code; DBGrid5's pick list gets the same
    // three, without the empty item.
    QCOMPARE(table.rowCount(), 3);
    const QStringList columnList = part<RecordGridView>(codes, "DBGrid5")->recordModel()->column(2).pickList;
    QCOMPARE(columnList, QStringList({u"2203"_s, u"406"_s, u"2203100000"_s}));
}

// A code typed with a leading zero is stored, listed, filled into the goods
// and shown again after the database is opened anew with every digit.
void TestDataBinding::uktZedCodeKeepsItsLeadingZero()
{
    // Read as a number this would come back as 401201100, so every check compares the full
    // ten-character text.
    const QString code = QStringLiteral("0401201100");
    auto *codes = part<CodesTab>(m_form1.get(), "CodesTab");
    // Writes into the last row, which is the row the navigator's Insert has just added; a failed
    // QVERIFY leaves only this lambda.
    auto type = [&](const char *grid, int column, const QString &text) {
        QAbstractItemModel *model = part<RecordGridView>(codes, grid)->model();
        QVERIFY(model->setData(model->index(model->rowCount() - 1, column), text));
    };
    part<RecordNavigator>(codes, "DBNavigator3")->click(RecordNavigator::Insert);
    type("DBGrid7", 0, code);
    part<RecordNavigator>(codes, "DBNavigator3")->click(RecordNavigator::Post);
    // Refreshed before the abbreviation is typed, so the new code is in DBGrid5's pick list and in
    // ComboBox1.
    part<RecordNavigator>(codes, "DBNavigator3")->click(RecordNavigator::Refresh);
    part<RecordNavigator>(codes, "DBNavigator4")->click(RecordNavigator::Insert);
    type("DBGrid5", 1, QStringLiteral("МОЛОКО"));
    type("DBGrid5", 2, code);
    part<RecordNavigator>(codes, "DBNavigator4")->click(RecordNavigator::Post);

    QComboBox *selector = part<QComboBox>(m_form1.get(), "ComboBox1");
    QCOMPARE(selector->itemText(selector->count() - 1), code);
    GoodsGrid &grid = part<GoodsGridView>(m_form1.get(), "StringGrid1")->goods();
    grid.setCell(GoodsGrid::Code, 1, QStringLiteral("1"));
    // The name begins with the new abbreviation МОЛОКО, so Button9 should fill in the zero-led
    // code.
    grid.setCell(GoodsGrid::Name, 1, QStringLiteral("МОЛОКО 2,5%"));
    part<QPushButton>(m_form1.get(), "Button9")->click();
    QCOMPARE(grid.cell(GoodsGrid::UktZed, 1), code);

    // Opening the file anew makes the grids read their rows back from the file, so what is shown
    // is what was stored.
    QVERIFY(m_form1->openDatabase(m_dir->filePath(QStringLiteral("bazess.accdb"))));
    auto shown = [&](const char *grid, int column) {
        QAbstractItemModel *model = part<RecordGridView>(codes, grid)->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    };
    // Rows come back in insertion order: the two seeded codes, then the new one.
    QCOMPARE(shown("DBGrid7", 0), (QStringList{u"2203"_s, u"406"_s, code}));
    QVERIFY(shown("DBGrid5", 2).contains(code));
}

void TestDataBinding::popupDeleteRemovesTheFocusedAbbreviation()
{
    auto *codes = part<CodesTab>(m_form1.get(), "CodesTab");
    auto *grid = part<RecordGridView>(codes, "DBGrid5");
    QCOMPARE(grid->model()->rowCount(), 2);
    // Column 1 holds the abbreviation; row 1 is the second of the two seeded rows.
    const QModelIndex cell = grid->model()->index(1, 1);
    const QString abbreviation = cell.data().toString();
    grid->setCurrentIndex(cell);

    // The menu's first action deletes the grid's current row; the activity log's last line then
    // names the abbreviation removed.
    part<QMenu>(codes, "PopupMenu5")->actions().first()->trigger();

    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(grid->model()->index(0, 1).data().toString() != abbreviation);
    QCOMPARE(m_run->log.lines().last(), abbreviation);
}

void TestDataBinding::restoreAsksFirst()
{
    // The first answer is no: only the question is recorded, the database stays open and both
    // registers are still listed.
    m_run->prompts.confirmAnswers.enqueue(false);
    part<QAction>(m_form1.get(), "N29")->trigger();
    QCOMPARE(m_run->prompts.prompts.size(), 1);
    QCOMPARE(m_run->prompts.prompts.first().kind, RecordingPrompts::Prompt::Confirm);
    QCOMPARE(m_run->prompts.prompts.first().caption, QStringLiteral("Подтверждение"));
    QVERIFY(m_form1->database().isOpen());
    QCOMPARE(records("DBGrid2").rowCount(), 2);

    // Once answered yes, the next prompt recorded is the dialog to choose the archive.
    m_run->prompts.confirmAnswers.enqueue(true); // then the archive dialog, cancelled here
    part<QAction>(m_form1.get(), "N29")->trigger();
    QCOMPARE(m_run->prompts.prompts.last().kind, RecordingPrompts::Prompt::OpenFile);
}

// The pop-up deletions ask as the navigators do; "Нет" keeps the row.
void TestDataBinding::deletionsAskFirst_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("grid");
    // Each row pairs a pop-up menu with the grid its Удалить entry deletes from.
    QTest::newRow("receipt") << "PopupMenu4"
                             << "dbgrd1";
    QTest::newRow("abbreviation") << "PopupMenu5"
                                  << "DBGrid5";
}

void TestDataBinding::deletionsAskFirst()
{
    QFETCH(QString, menu);
    QFETCH(QString, grid);
    // One Z report, one receipt and one sale line of AB1, so the receipt grid has a row; the
    // abbreviation grid already holds init's two rows.
    m_form1->database().exec(QStringLiteral("INSERT INTO tb_z (zn, z) VALUES ('AB1', 1)"));
    m_form1->database().exec(QStringLiteral("INSERT INTO tb_ch (di_chek, z, zn) VALUES (5, 1, 'AB1')"));
    m_form1->database().exec(
        QStringLiteral("INSERT INTO tb_pr (di_chek, name_pr, qty_pr, zn) VALUES (5, 'Хлеб', 1, 'AB1')"));
    part<JournalTab>(m_form1.get(), "JournalTab")->reload();
    auto *view = part<QTableView>(m_form1.get(), qPrintable(grid));
    view->setCurrentIndex(view->model()->index(0, 1));
    const int rows = rowsOf(qPrintable(grid));
    QVERIFY(rows > 0);
    QAction *remove = part<QMenu>(m_form1.get(), qPrintable(menu))->actions().first();
    QCOMPARE(remove->text(), QStringLiteral("Удалить"));

    m_run->prompts.confirmAnswers.enqueue(false);
    remove->trigger();
    QCOMPARE(m_run->prompts.prompts.size(), 1);
    QCOMPARE(m_run->prompts.prompts.first().kind, RecordingPrompts::Prompt::Confirm);
    QCOMPARE(m_run->prompts.prompts.first().text, QStringLiteral("Удалить запись?"));
    QCOMPARE(rowsOf(qPrintable(grid)), rows);
    // The sale line is counted in the table itself: answering no must leave it as well as the grid
    // row.
    Statement lines(m_form1->database().handle(), QStringLiteral("SELECT count(*) FROM tb_pr"));
    QVERIFY(lines.step());
    QCOMPARE(lines.value(0).toInt(), 1);

    // With yes queued, the same action removes exactly one row.
    m_run->prompts.confirmAnswers.enqueue(true);
    remove->trigger();
    QCOMPARE(rowsOf(qPrintable(grid)), rows - 1);
}

// The codes tab lists the active register's sold goods that have no type;
// a type and a coefficient given to one bring it into the Order 49 summary.
void TestDataBinding::untypedGoodsGetATypeOnTheCodesTab()
{
    // Two lines of AB1 on receipt 5 and one of CD2; none of the three names has a type yet.
    m_form1->database().exec(QStringLiteral(
        "INSERT INTO tb_pr (di_pr, di_chek, data_pr, name_pr, qty_pr, zn) VALUES"
        " (1, 5, '2026-12-01 10:00:00', 'Пиво', 4, 'AB1'), (2, 5, '2026-12-01 10:00:00', 'Хлеб', 1, 'AB1'),"
        " (3, 6, '2026-12-01 10:00:00', 'Сыр', 1, 'CD2')"));
    auto *tabs = part<QTabWidget>(m_form1.get(), "PageControl1");
    tabs->setCurrentWidget(part<QWidget>(m_form1.get(), "TabCodes"));
    auto *untyped = part<QTableView>(m_form1.get(), "DBGrid4");
    QCOMPARE(rowsOf("DBGrid4"), 2); // the active register's only
    QCOMPARE(untyped->model()->index(0, 0).data().toString(), QStringLiteral("Пиво"));
    const int abbreviations = rowsOf("DBGrid5");

    untyped->selectRow(0);
    part<QComboBox>(m_form1.get(), "typeBox")->setEditText(QStringLiteral("пиво"));
    auto *coefficient = part<QLineEdit>(m_form1.get(), "coefficientEdit");
    // A coefficient that is not a number is rejected with a message quoting it, and the untyped
    // list stays as it was.
    coefficient->setText(QStringLiteral("пол"));
    part<QPushButton>(m_form1.get(), "addType")->click();
    QCOMPARE(m_run->prompts.firstError(), QStringLiteral("Коэффициент должен быть числом больше 0, а не \"пол\"."));
    QCOMPARE(rowsOf("DBGrid4"), 2);

    // The comma is read as a decimal point, so 0,5 is accepted as 0.5. Пиво then leaves the
    // untyped list and one abbreviation is added.
    coefficient->setText(QStringLiteral("0,5"));
    part<QPushButton>(m_form1.get(), "addType")->click();
    QCOMPARE(rowsOf("DBGrid4"), 1);
    QCOMPARE(untyped->model()->index(0, 0).data().toString(), QStringLiteral("Хлеб"));
    QCOMPARE(rowsOf("DBGrid5"), abbreviations + 1);
    const QueryRows summary = QueryRows::read(
        m_form1->database(), JournalQueries::typeTotals(u"AB1"_s, QDate(2026, 12, 1), QDate(2026, 12, 1)));
    QCOMPARE(summary.rowCount(), 1);
    QCOMPARE(summary.value(0, u"type"_s).toString(), u"пиво"_s);
    // The summary's quantity is the line's 4 units times the coefficient 0.5, which gives 2.0.
    QCOMPARE(summary.value(0, u"kolvo"_s).toDouble(), 2.0);
}

// Generates main, which runs the private slots in their declared order, each one between init and
// cleanup.
QTEST_MAIN(TestDataBinding)
// Years of sales lines cost nothing while the sales tab lies behind another:
// they are read when it is shown, all of them counted.
void TestDataBinding::salesLinesAreReadWhenTheTabIsShown()
{
    // A recursive query makes 1000 sale lines of AB1, numbered 1 to 1000, all on the same day.
    m_form1->database().exec(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)"
                       " insert into tb_pr (di_pr, di_chek, data_pr, name_pr, qty_pr, price_pr, sum_pr, zn)"
                       " select i, i, '2026-12-01 10:00:00', 'Хліб', 1, 2, 2, 'AB1' from n"));
    // Choosing CD2 and then AB1 again reloads the register's views after the insert, while the
    // sales tab is still hidden; totalRows of 0 shows nothing has been read yet.
    m_form1->chooseRegister(QStringLiteral("CD2"));
    m_form1->chooseRegister(QStringLiteral("AB1"));
    auto *tabs = part<QTabWidget>(m_form1.get(), "PageControl1");
    QWidget *sales = part<QWidget>(m_form1.get(), "TabSales");
    QVERIFY(tabs->currentWidget() != sales);
    auto *lines = qobject_cast<QueryTableModel *>(part<QTableView>(m_form1.get(), "dbgrd3")->model());
    QVERIFY(lines);
    QCOMPARE(lines->totalRows(), 0);

    tabs->setCurrentWidget(sales);
    // Showing the tab counts all 1000 lines; the grid need only show some of them, so its row
    // count is just checked to be above zero.
    QCOMPARE(lines->totalRows(), 1000);
    QVERIFY(rowsOf("dbgrd3") > 0);
}

#include "tst_databinding.moc"

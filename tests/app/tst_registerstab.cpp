/*
 * Tests the registers tab and the window's top panel on real widgets over a database file made for
 * each test. Data creates the file in a temporary folder with two registers, AB1 and CD2, and
 * reads rows back through fresh connections, so the checks see what was stored rather than what a
 * model holds. Tab builds a RegistersTab on its own from a RegisterListModel, a RegisterSelection
 * and a Worker over its own connection. Window opens the full MainWindow on the same file.
 * typeNewRegister and checkNewRegisterStored are shared by the tests in which a new row is typed
 * key by key and then posted in different ways.
 */
#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/MainWindow.h"
#include "app/main/RegisterSelection.h"
#include "app/models/RegisterListModel.h"
#include "app/tabs/RegistersTab.h"
#include "app/widgets/RecordGridView.h"
#include "app/widgets/RecordMemo.h"
#include "app/widgets/RecordNavigator.h"
#include "core/Worker.h"
#include "db/Database.h"
#include "db/repositories/RegisterRepository.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace
{
// A database file with two registers.
struct Data {
    QTemporaryDir dir;
    // RunState records the prompts and messages raised by the code under test; tests queue answers
    // and read what was asked instead of showing dialogs.
    RunState run;
    // Members are built in declaration order, so dir already exists when path is taken from it.
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));

    Data()
    {
        // The insert runs straight after open on a new file, so open must leave tb_zn in place.
        // This connection ends with the constructor, and Tab and Window open their own.
        Database db;
        db.open(path);
        db.exec(QStringLiteral("INSERT INTO tb_zn (zn, ip, pass, inf) VALUES ('AB1', '127.0.0.1', 'secret1', "
                               "'Shop A'), ('CD2', '127.0.0.2', 'pw2', 'Shop C')"));
    }
    // The serial numbers stored in the register list, in its order.
    QStringList stored() const
    {
        // A new connection for each call reads what is in the file at that moment, independent of
        // the models under test.
        Database db;
        db.open(path);
        QStringList zn;
        for (const RegisterRow &row : RegisterRepository(db).all())
            zn.append(row.zn);
        return zn;
    }
    std::optional<RegisterRow> storedRow(const QString &zn) const
    {
        // Gives an empty optional when no row has that serial number; the value is read without a
        // check wherever the row is known to exist.
        Database db;
        db.open(path);
        return RegisterRepository(db).find(zn);
    }
};

// The registers tab alone, in a window of its own, over a register list of its own.
struct Tab : Data {
    Database database;
    // The order of these members matters: registers is built from database, selection from
    // registers, and commands from run in the Data base, which is built first.
    RegisterListModel registers{database};
    RegisterSelection selection{registers};
    Worker commands{run.context()};
    std::unique_ptr<RegistersTab> tab;

    Tab()
    {
        database.open(path);
        // The list is read before the tab is built, so the tab's grid and its target lambda start
        // on loaded rows.
        selection.reload();
        // The lambda captures this. Because tab is the last member, it is destroyed first, before
        // the selection the lambda reads.
        tab = std::make_unique<RegistersTab>(
            run.context(), registers, [this] { return selection.target(); }, commands);
        tab->resize(900, 500);
        tab->show();
    }
    QToolButton *navigatorButton(const char *name) const
    {
        // Navigator buttons are found by object name inside DBNavigator1, such as nbInsert,
        // nbDelete and nbPost.
        return part<QToolButton>(part<RecordNavigator>(tab.get(), "DBNavigator1"), name);
    }
};

// The main window over the database.
struct Window : Data {
    MainWindow form1{run.context(), run.start};
    // These references are bound during member initialisation, so form1 must be declared before
    // them.
    QTabWidget &pages = *part<QTabWidget>(&form1, "PageControl1");
    // This is the model behind the window's own grid, so edits made here are the ones the window
    // sees, unlike the separate list in Tab.
    RecordTableModel &registers = *part<RecordGridView>(&form1, "DBGrid2")->recordModel();

    Window()
    {
        // The references above are bound before openDatabase is called, so the grid and its model
        // exist before any file is open.
        form1.openDatabase(path);
        form1.show();
    }
    void showPage(const char *name) { pages.setCurrentWidget(part<QWidget>(&form1, name)); }
};

// +, serial, Tab, password, Tab, IP: the IP is left in its cell editor.
void typeNewRegister(RecordTableModel &registers, QWidget *window)
{
    auto *grid = part<RecordGridView>(window, "DBGrid2");
    QTest::mouseClick(part<QToolButton>(part<RecordNavigator>(window, "DBNavigator1"), "nbInsert"), Qt::LeftButton);
    QCOMPARE(registers.state(), RecordTableModel::Insert);
    // keyClick goes to QApplication::focusWidget, which stays null unless the window is active, so
    // the window is activated and the grid focused first.
    QApplication::setActiveWindow(window);
    grid->setFocus();
    // Column 0 of the new row is made current, so the first key opens the serial-number editor.
    grid->setCurrentIndex(grid->model()->index(registers.currentRow(), 0));
    // Keys go where the user's would: to the grid, then to the open cell editor.
    auto type = [](const QString &text) {
        // toLatin1 turns each character into the key QTest sends; every text typed here is plain
        // ASCII.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    type(QStringLiteral("EF3"));
    // Tab commits the open editor and moves to the next column, so the serial and password reach
    // the model while the IP is never committed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(QStringLiteral("pw3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(QStringLiteral("10.0.0.3"));
    // Focus is inside the grid but not on the grid itself, which means the IP editor is still
    // open.
    QVERIFY(QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget()));
}

// The row typed by typeNewRegister is stored whole, and nothing was asked.
void checkNewRegisterStored(Data &data, RecordTableModel &registers)
{
    QCOMPARE(registers.state(), RecordTableModel::Browse);
    const std::optional<RegisterRow> stored = data.storedRow(QStringLiteral("EF3"));
    QVERIFY(stored);
    // Counting EF3 in the stored list catches a second copy of the row, which find on its own
    // would not.
    QCOMPARE(data.stored().count(QStringLiteral("EF3")), 1);
    QCOMPARE(stored->pass, QStringLiteral("pw3"));
    QCOMPARE(stored->ip, QStringLiteral("10.0.0.3"));
    // An empty prompt list means the row was posted without a confirmation or a message.
    QVERIFY(data.run.prompts.prompts.isEmpty());
}
} // namespace

// The register tab and the top panel on real widgets over a real database file.
class TestRegistersTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gridShowsTheRegisterList();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void memoEditsTheHeader();
    void headerButtonFillsTheActiveRow();
    void postingTakesTheCellBeingTyped_data();
    void postingTakesTheCellBeingTyped();
    void topPanelShowsTheActiveRegister();
    void lookupAndGridMoveTheActiveRegister();
    void leavingOrClosingPostsTheCellBeingTyped_data();
    void leavingOrClosingPostsTheCellBeingTyped();
    void leavingDropsAnUntouchedNewRow();
    void addressCellTakesOnlyAnAddress();
};

void TestRegistersTab::gridShowsTheRegisterList()
{
    Tab t;
    auto *grid = part<RecordGridView>(t.tab.get(), "DBGrid2");
    QVERIFY(grid);
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->columnCount(), 3);
    const QStringList titles = {QStringLiteral("заводской номер"), QStringLiteral("пароль"), QStringLiteral("ip")};
    // These are the column widths and alignments as designed; alignment is read from row 0 because
    // it is set per column.
    const int widths[] = {181, 98, 226};
    const Qt::Alignment alignments[] = {Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QCOMPARE(grid->columnWidth(c), widths[c]);
        QCOMPARE(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), alignments[c]);
    }
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("AB1"));
    // The password column shows one star per character: secret1 has seven.
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("*******"));
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("127.0.0.2"));

    // The serial-number cell offers the prefixes; the password cell edits masked.
    QStyleOptionViewItem option;
    // createEditor is called directly with a default option. Each unique_ptr deletes its editor at
    // the end of the scope, which also removes it from the grid's children.
    std::unique_ptr<QWidget> editor(grid->itemDelegate()->createEditor(grid, option, model->index(0, 0)));
    auto *box = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(box);
    QCOMPARE(box->count(), 3);
    std::unique_ptr<QWidget> passEditor(grid->itemDelegate()->createEditor(grid, option, model->index(0, 1)));
    QCOMPARE(qobject_cast<QLineEdit *>(passEditor.get())->echoMode(), QLineEdit::Password);

    // The memo shows the inf field of the active register, which is AB1 when the tab opens.
    QCOMPARE(part<RecordMemo>(t.tab.get(), "DBMemo1")->toPlainText(), QStringLiteral("Shop A"));
    QCOMPARE(part<QPushButton>(t.tab.get(), "Button5")->text(), QStringLiteral("Обновить"));
}

void TestRegistersTab::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("no") << false << QStringList{u"AB1"_s, u"CD2"_s};
    QTest::newRow("yes") << true << QStringList{u"CD2"_s};
}

void TestRegistersTab::deleteAsksFirst()
{
    QFETCH(bool, answer);
    QFETCH(QStringList, left);
    Tab t;
    // The queued answer is the reply the recording prompts give to the next confirmation; "no"
    // must leave both rows stored.
    t.run.prompts.confirmAnswers.enqueue(answer);
    QToolButton *button = t.navigatorButton("nbDelete");
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one prompt of the Confirm kind: the delete asks once and shows nothing else.
    QCOMPARE(t.run.prompts.prompts.size(), 1);
    QCOMPARE(t.run.prompts.prompts.first().kind, RecordingPrompts::Prompt::Confirm);
    QCOMPARE(t.stored(), left);
    // The selection moves to the first register left, which is CD2 after "yes" and AB1 after "no".
    QCOMPARE(t.selection.activeZn(), left.first());
    // reload reads the file again, so rowCount counts stored rows rather than rows the model only
    // dropped in memory.
    t.registers.reload();
    QCOMPARE(t.registers.rowCount(), left.size());
}

void TestRegistersTab::memoEditsTheHeader()
{
    Tab t;
    RecordMemo *memo = part<RecordMemo>(t.tab.get(), "DBMemo1");
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" ltd"));
    // Typing into the memo on its own puts the model into Edit, with no call to edit().
    QCOMPARE(t.registers.state(), RecordTableModel::Edit);
    QCOMPARE(t.registers.text(QStringLiteral("inf")), QStringLiteral("Shop A ltd"));
    QToolButton *post = t.navigatorButton("nbPost");
    QVERIFY(post->isEnabled());
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(t.registers.state(), RecordTableModel::Browse);
    t.registers.reload();
    // After the reload the memo still shows the added text, so the text came back from the file
    // and not from the memo's own buffer.
    QCOMPARE(memo->toPlainText(), QStringLiteral("Shop A ltd"));
    QVERIFY(t.run.prompts.prompts.isEmpty());
}

// "Обновить" reads the register's header lines into the active register's row,
// saved at once.
void TestRegistersTab::headerButtonFillsTheActiveRow()
{
    SimulatedRegister sim;
    // pw2 is CD2's stored password, and the simulator answers with two header lines.
    QVERIFY2(sim.start({u"--password"_s, u"pw2"_s, u"--header-line"_s, u"Рядок 1"_s, u"--header-line"_s, u"Рядок 2"_s}),
             qPrintable(sim.errorString()));
    Tab t;
    t.selection.choose(QStringLiteral("CD2"));
    t.registers.edit();
    // CD2's IP is pointed at the simulator and posted before the click, because the button's
    // target comes from the active register's row.
    t.registers.setValue(QStringLiteral("ip"), sim.address());
    t.registers.post();
    QTest::mouseClick(part<QPushButton>(t.tab.get(), "Button5"), Qt::LeftButton);
    QTRY_VERIFY(!t.commands.isRunning());
    QCOMPARE(t.registers.state(), RecordTableModel::Browse);
    QCOMPARE(t.registers.text(QStringLiteral("inf")), QStringLiteral("Рядок 1\r\nРядок 2\r\n"));
    // The model and the file keep CR LF line ends, while the memo shows plain LF; the texts differ
    // only in those.
    QCOMPARE(part<RecordMemo>(t.tab.get(), "DBMemo1")->toPlainText(), QStringLiteral("Рядок 1\nРядок 2\n"));
    QCOMPARE(t.storedRow(QStringLiteral("CD2"))->inf, QStringLiteral("Рядок 1\r\nРядок 2\r\n"));
    QVERIFY(t.run.prompts.messages().isEmpty());
}

void TestRegistersTab::postingTakesTheCellBeingTyped_data()
{
    QTest::addColumn<QString>("how");
    // There are two ways to post while the IP is still in its editor: the post button, and
    // choosing another active register.
    QTest::newRow("post button") << "post";
    QTest::newRow("another active register") << "lookup";
}

// A new row is posted without leaving the IP cell first: the IP is stored with the rest.
void TestRegistersTab::postingTakesTheCellBeingTyped()
{
    QFETCH(QString, how);
    Tab t;
    typeNewRegister(t.registers, t.tab.get());
    if (how == QLatin1String("post"))
        QTest::mouseClick(t.navigatorButton("nbPost"), Qt::LeftButton);
    else
        t.selection.choose(QStringLiteral("AB1"));
    checkNewRegisterStored(t, t.registers);
}

void TestRegistersTab::topPanelShowsTheActiveRegister()
{
    Window w;
    auto *password = part<QLineEdit>(&w.form1, "DBEdit1");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), QStringLiteral("secret1"));
    // DBEdit1 holds the real password, but the text it draws, displayText, is masked.
    QVERIFY(!password->displayText().contains(QStringLiteral("secret1")));
    QCOMPARE(part<QLineEdit>(&w.form1, "DBEdit2")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(part<RecordMemo>(&w.form1, "DBMemo1")->toPlainText(), QStringLiteral("Shop A"));
    // Both memos follow the active register, so each shows AB1's inf.
    QCOMPARE(part<RecordMemo>(&w.form1, "DBMemo2")->toPlainText(), QStringLiteral("Shop A"));
}

void TestRegistersTab::lookupAndGridMoveTheActiveRegister()
{
    Window w;
    auto *lookup = part<QComboBox>(&w.form1, "DBLookupComboBox1");
    QCOMPARE(lookup->count(), 2);
    QCOMPARE(lookup->currentText(), QStringLiteral("AB1"));
    // The user picks the second register in the lookup box.
    lookup->setFocus();
    lookup->showPopup();
    // Keys go to the popup's view as a user's would; Down then Return picks the second entry, CD2.
    QTest::keyClick(lookup->view(), Qt::Key_Down);
    QTest::keyClick(lookup->view(), Qt::Key_Return);
    QCOMPARE(w.registers.text(QStringLiteral("zn")), QStringLiteral("CD2"));
    RecordGridView *grid = part<RecordGridView>(&w.form1, "DBGrid2");
    // The grid's current row follows the register chosen in the lookup box.
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(part<QLineEdit>(&w.form1, "DBEdit2")->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(part<RecordMemo>(&w.form1, "DBMemo1")->toPlainText(), QStringLiteral("Shop C"));
    QCOMPARE(part<RecordMemo>(&w.form1, "DBMemo2")->toPlainText(), QStringLiteral("Shop C"));

    // A click on the first row of the grid moves it back.
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    // The click is on row 0, column 2, which is AB1's ip cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.registers.text(QStringLiteral("zn")), QStringLiteral("AB1"));
    QCOMPARE(lookup->currentText(), QStringLiteral("AB1"));
    QCOMPARE(part<QLineEdit>(&w.form1, "DBEdit2")->text(), QStringLiteral("127.0.0.1"));

    // A register deleted in the tab leaves the lookup box too.
    QTest::mouseClick(part<QToolButton>(part<RecordNavigator>(&w.form1, "DBNavigator1"), "nbDelete"), Qt::LeftButton);
    // The deleted row is AB1, the one the click made active, so CD2 is left as the lookup's only
    // entry and the current one.
    QCOMPARE(lookup->count(), 1);
    QCOMPARE(lookup->currentText(), QStringLiteral("CD2"));
}

void TestRegistersTab::leavingOrClosingPostsTheCellBeingTyped_data()
{
    QTest::addColumn<QString>("how");
    // Both leaving the tab and closing the window must post the IP that is still pending in its
    // editor.
    QTest::newRow("another tab") << "tab";
    QTest::newRow("closing the program") << "close";
}

void TestRegistersTab::leavingOrClosingPostsTheCellBeingTyped()
{
    QFETCH(QString, how);
    Window w;
    // The registers page is shown first, so its grid is visible and can take the typed keys.
    w.showPage("TabRegisters");
    typeNewRegister(w.registers, &w.form1);
    if (how == QLatin1String("tab"))
        w.showPage("TabGoods");
    else
        w.form1.close();
    checkNewRegisterStored(w, w.registers);
}

// + and then another tab: nothing was typed, so no empty register is stored.
void TestRegistersTab::leavingDropsAnUntouchedNewRow()
{
    Window w;
    w.showPage("TabRegisters");
    QTest::mouseClick(part<QToolButton>(part<RecordNavigator>(&w.form1, "DBNavigator1"), "nbInsert"), Qt::LeftButton);
    QCOMPARE(w.registers.state(), RecordTableModel::Insert);
    w.showPage("TabGoods");
    QCOMPARE(w.registers.state(), RecordTableModel::Browse);
    QCOMPARE(w.stored().size(), 2);
    // rowCount 2 shows the untouched row was also removed from the model, not only left out of the
    // file.
    QCOMPARE(w.registers.rowCount(), 2);
}

// The address becomes the host of every request: blanks, a scheme or a path
// cannot be typed, and an address not complete is not stored.
void TestRegistersTab::addressCellTakesOnlyAnAddress()
{
    Tab t;
    auto *grid = part<RecordGridView>(t.tab.get(), "DBGrid2");
    QApplication::setActiveWindow(t.tab.get());
    // Row 0 is AB1, whose address is 127.0.0.1.
    const QModelIndex ip = grid->model()->index(0, RegisterListModel::Address);
    grid->setCurrentIndex(ip);
    grid->edit(ip);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("http://kassa/cgi"));
    // Every key after http: is refused, so the editor keeps only http:.
    QCOMPARE(editor->text(), QStringLiteral("http:"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("10.0.0.5:99999"));
    // Five port digits can be typed: the text counts as unfinished, which the editor keeps but
    // will not commit.
    QCOMPARE(editor->text(), QStringLiteral("10.0.0.5:99999"));
    // Port 99999 does not exist: Return leaves the cell open, nothing is stored.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(t.registers.state(), RecordTableModel::Browse);
    QCOMPARE(t.storedRow(QStringLiteral("AB1"))->ip, QStringLiteral("127.0.0.1"));
    // Backspace drops the last 9, which leaves port 9999, a complete address.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return); // commits once the key is handled
    // The model goes into Edit only once the editor commits, and QTRY waits for that.
    QTRY_COMPARE(t.registers.state(), RecordTableModel::Edit);
    QTest::mouseClick(t.navigatorButton("nbPost"), Qt::LeftButton);
    // Host and port are stored together as one value.
    QCOMPARE(t.storedRow(QStringLiteral("AB1"))->ip, QStringLiteral("10.0.0.5:9999"));
}

// QTEST_MAIN with a full application, because every test shows real windows and sends them keys.
QTEST_MAIN(TestRegistersTab)
#include "tst_registerstab.moc"

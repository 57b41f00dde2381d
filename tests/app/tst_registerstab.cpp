#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/ActiveRegister.h"
#include "app/widgets/DBEdit.h"
#include "app/widgets/DBLookupComboBox.h"
#include "app/widgets/DBMemo.h"
#include "app/widgets/DataGrid.h"
#include "app/widgets/DataNavigator.h"
#include "app/tabs/RegistersTab.h"
#include "app/main/MainWindow.h"
#include "db/TForm2.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace
{
// The data module over a database file with two registers.
struct Data {
    QTemporaryDir dir;
    RunState run;
    TForm2 form2;
    DataSet &registers = *form2.qry_zn;

    Data()
    {
        const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
        {
            Database db;
            db.open(path);
            db.exec(QStringLiteral("INSERT INTO tb_zn (zn, ip, pass, inf) VALUES ('AB1', '127.0.0.1', 'secret1', "
                                   "'Shop A'), ('CD2', '127.0.0.2', 'pw2', 'Shop C')"));
        }
        QVERIFY(form2.openAtStart(path, run.prompts));
    }
    // The serial numbers stored in the register list, in its order.
    QStringList stored() const
    {
        Database db;
        db.open(form2.con_tb.path());
        DataSet list(QStringLiteral("check"), db);
        list.setSql(QStringLiteral("select * from tb_zn"));
        list.open();
        QStringList zn;
        for (; !list.eof(); list.next())
            zn.append(list.text(QStringLiteral("zn")));
        return zn;
    }
};

// The registers tab alone, in a window of its own, over the data module's register list.
struct Tab : Data {
    RegistersTab tab{run.context(), registers, [this] { return ActiveRegister::current(form2); }};

    Tab()
    {
        tab.resize(900, 500);
        tab.show();
    }
    QToolButton *navigatorButton(const char *name) const
    {
        return part<QToolButton>(part<DataNavigator>(&tab, "DBNavigator1"), name);
    }
};

// The main window bound to the data module.
struct Window : Data {
    MainWindow form1{run.context()};
    QTabWidget &pages = *part<QTabWidget>(&form1, "PageControl1");

    Window()
    {
        form1.bindDataModule(form2);
        form1.show();
    }
    void showPage(const char *name) { pages.setCurrentWidget(part<QWidget>(&form1, name)); }
};

// +, serial, Tab, password, Tab, IP: the IP is left in its cell editor.
void typeNewRegister(Data &data, QWidget *window)
{
    auto *grid = part<DataGrid>(window, "DBGrid2");
    QTest::mouseClick(part<QToolButton>(part<DataNavigator>(window, "DBNavigator1"), "nbInsert"), Qt::LeftButton);
    QCOMPARE(data.registers.state(), DataSet::Insert);
    QApplication::setActiveWindow(window);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(data.registers.currentRow(), 0));
    // Keys go where the user's would: to the grid, then to the open cell editor.
    auto type = [](const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    type(QStringLiteral("EF3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(QStringLiteral("pw3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(QStringLiteral("10.0.0.3"));
    QVERIFY(QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget()));
}

// The row typed by typeNewRegister is stored whole, and nothing was asked.
void checkNewRegisterStored(Data &data)
{
    QCOMPARE(data.registers.state(), DataSet::Browse);
    Database db;
    db.open(data.form2.con_tb.path());
    DataSet stored(QStringLiteral("check"), db);
    stored.setSql(QStringLiteral("select * from tb_zn where zn = 'EF3'"));
    stored.open();
    QCOMPARE(stored.rowCount(), 1);
    QCOMPARE(stored.text(QStringLiteral("pass")), QStringLiteral("pw3"));
    QCOMPARE(stored.text(QStringLiteral("ip")), QStringLiteral("10.0.0.3"));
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
};

void TestRegistersTab::gridShowsTheRegisterList()
{
    Tab t;
    auto *grid = part<DataGrid>(&t.tab, "DBGrid2");
    QVERIFY(grid);
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->columnCount(), 3);
    const QStringList titles = {QStringLiteral("заводской номер"), QStringLiteral("пароль"), QStringLiteral("ip")};
    const int widths[] = {181, 98, 226};
    const Qt::Alignment alignments[] = {Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QCOMPARE(grid->columnWidth(c), widths[c]);
        QCOMPARE(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), alignments[c]);
    }
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("AB1"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("*******"));
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("127.0.0.2"));

    // The serial-number cell offers the prefixes; the password cell edits masked.
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> editor(grid->itemDelegate()->createEditor(grid, option, model->index(0, 0)));
    auto *box = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(box);
    QCOMPARE(box->count(), 3);
    std::unique_ptr<QWidget> passEditor(grid->itemDelegate()->createEditor(grid, option, model->index(0, 1)));
    QCOMPARE(qobject_cast<QLineEdit *>(passEditor.get())->echoMode(), QLineEdit::Password);

    QCOMPARE(part<DBMemo>(&t.tab, "DBMemo1")->toPlainText(), QStringLiteral("Shop A"));
    QCOMPARE(part<QPushButton>(&t.tab, "Button5")->text(), QStringLiteral("Обновить"));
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
    t.run.prompts.confirmAnswers.enqueue(answer);
    QToolButton *button = t.navigatorButton("nbDelete");
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(t.run.prompts.prompts.size(), 1);
    QCOMPARE(t.run.prompts.prompts.first().kind, RecordingPrompts::Prompt::Confirm);
    QCOMPARE(t.stored(), left);
    QCOMPARE(t.form2.activeRegisterZn(), left.first());
    t.registers.refresh();
    QCOMPARE(t.registers.rowCount(), left.size());
}

void TestRegistersTab::memoEditsTheHeader()
{
    Tab t;
    DBMemo *memo = part<DBMemo>(&t.tab, "DBMemo1");
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" ltd"));
    QCOMPARE(t.registers.state(), DataSet::Edit);
    QCOMPARE(t.registers.text(QStringLiteral("inf")), QStringLiteral("Shop A ltd"));
    QToolButton *post = t.navigatorButton("nbPost");
    QVERIFY(post->isEnabled());
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(t.registers.state(), DataSet::Browse);
    t.registers.refresh();
    QCOMPARE(memo->toPlainText(), QStringLiteral("Shop A ltd"));
    QVERIFY(t.run.prompts.prompts.isEmpty());
}

// "Обновить" reads the register's header lines into the active register's row,
// saved at once.
void TestRegistersTab::headerButtonFillsTheActiveRow()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--password"_s, u"pw2"_s, u"--header-line"_s, u"Рядок 1"_s, u"--header-line"_s, u"Рядок 2"_s}),
             qPrintable(sim.errorString()));
    Tab t;
    t.form2.setActiveRegister(QStringLiteral("CD2"));
    t.registers.edit();
    t.registers.setValue(QStringLiteral("ip"), sim.address());
    t.registers.post();
    QTest::mouseClick(part<QPushButton>(&t.tab, "Button5"), Qt::LeftButton);
    QCOMPARE(t.registers.state(), DataSet::Browse);
    QCOMPARE(t.registers.text(QStringLiteral("inf")), QStringLiteral("Рядок 1\r\nРядок 2\r\n"));
    QCOMPARE(part<DBMemo>(&t.tab, "DBMemo1")->toPlainText(), QStringLiteral("Рядок 1\nРядок 2\n"));
    t.registers.close();
    t.registers.open();
    QVERIFY(t.registers.locate(QStringLiteral("zn"), QStringLiteral("CD2")));
    QCOMPARE(t.registers.text(QStringLiteral("inf")), QStringLiteral("Рядок 1\r\nРядок 2\r\n"));
    QVERIFY(t.run.prompts.messages().isEmpty());
}

void TestRegistersTab::postingTakesTheCellBeingTyped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("post button") << "post";
    QTest::newRow("another active register") << "lookup";
}

// A new row is posted without leaving the IP cell first: the IP is stored with the rest.
void TestRegistersTab::postingTakesTheCellBeingTyped()
{
    QFETCH(QString, how);
    Tab t;
    typeNewRegister(t, &t.tab);
    if (how == QLatin1String("post"))
        QTest::mouseClick(t.navigatorButton("nbPost"), Qt::LeftButton);
    else
        t.form2.setActiveRegister(QStringLiteral("AB1"));
    checkNewRegisterStored(t);
}

void TestRegistersTab::topPanelShowsTheActiveRegister()
{
    Window w;
    auto *password = part<DBEdit>(&w.form1, "DBEdit1");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), QStringLiteral("secret1"));
    QVERIFY(!password->displayText().contains(QStringLiteral("secret1")));
    QCOMPARE(part<DBEdit>(&w.form1, "DBEdit2")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(part<DBMemo>(&w.form1, "DBMemo1")->toPlainText(), QStringLiteral("Shop A"));
}

void TestRegistersTab::lookupAndGridMoveTheActiveRegister()
{
    Window w;
    auto *lookup = part<DBLookupComboBox>(&w.form1, "DBLookupComboBox1");
    QCOMPARE(lookup->count(), 2);
    QCOMPARE(lookup->currentText(), QStringLiteral("AB1"));
    // The user picks the second register in the lookup box.
    lookup->setFocus();
    lookup->showPopup();
    QTest::keyClick(lookup->view(), Qt::Key_Down);
    QTest::keyClick(lookup->view(), Qt::Key_Return);
    QCOMPARE(w.form2.activeRegisterZn(), QStringLiteral("CD2"));
    DataGrid *grid = part<DataGrid>(&w.form1, "DBGrid2");
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(part<DBEdit>(&w.form1, "DBEdit2")->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(part<DBMemo>(&w.form1, "DBMemo1")->toPlainText(), QStringLiteral("Shop C"));

    // A click on the first row of the grid moves it back.
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.form2.activeRegisterZn(), QStringLiteral("AB1"));
    QCOMPARE(lookup->currentText(), QStringLiteral("AB1"));
    QCOMPARE(part<DBEdit>(&w.form1, "DBEdit2")->text(), QStringLiteral("127.0.0.1"));

    // A register deleted in the tab leaves the lookup box too.
    QTest::mouseClick(part<QToolButton>(part<DataNavigator>(&w.form1, "DBNavigator1"), "nbDelete"), Qt::LeftButton);
    QCOMPARE(lookup->count(), 1);
    QCOMPARE(lookup->currentText(), QStringLiteral("CD2"));
}

void TestRegistersTab::leavingOrClosingPostsTheCellBeingTyped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another tab") << "tab";
    QTest::newRow("closing the program") << "close";
}

void TestRegistersTab::leavingOrClosingPostsTheCellBeingTyped()
{
    QFETCH(QString, how);
    Window w;
    w.showPage("TabRegisters");
    typeNewRegister(w, &w.form1);
    if (how == QLatin1String("tab"))
        w.showPage("TabGoods");
    else
        w.form1.close();
    checkNewRegisterStored(w);
}

// + and then another tab: nothing was typed, so no empty register is stored.
void TestRegistersTab::leavingDropsAnUntouchedNewRow()
{
    Window w;
    w.showPage("TabRegisters");
    QTest::mouseClick(part<QToolButton>(part<DataNavigator>(&w.form1, "DBNavigator1"), "nbInsert"), Qt::LeftButton);
    QCOMPARE(w.registers.state(), DataSet::Insert);
    w.showPage("TabGoods");
    QCOMPARE(w.registers.state(), DataSet::Browse);
    w.registers.refresh();
    QCOMPARE(w.registers.rowCount(), 2);
}

QTEST_MAIN(TestRegistersTab)
#include "tst_registerstab.moc"

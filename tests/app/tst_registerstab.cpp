#include "RunState.h"
#include "app/DBEdit.h"
#include "app/DBLookupComboBox.h"
#include "app/DBMemo.h"
#include "app/DataBinding.h"
#include "app/DataGrid.h"
#include "app/DataNavigator.h"
#include "app/RegistersTab.h"
#include "app/TForm1.h"
#include "db/TForm2.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

// The register tab and the top panel on real widgets over a real database file.
class TestRegistersTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void gridShowsTheRegisterList();
    void lookupAndGridMoveTheActiveRegister();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void memoEditsTheHeader();
    void postingTakesTheCellBeingTyped_data();
    void leavingDropsAnUntouchedNewRow();
    void postingTakesTheCellBeingTyped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RunState> m_run;
    std::unique_ptr<TForm1> m_form1;
    TForm2 *m_form2 = nullptr;
    RegistersTab *m_tab = nullptr;
};

void TestRegistersTab::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("bazess.accdb"));
    {
        Database db;
        db.open(path);
        db.exec(QStringLiteral("INSERT INTO tb_zn (zn, ip, pass, inf) VALUES ('AB1', '127.0.0.1', 'secret1', 'Shop A'),"
                               " ('CD2', '127.0.0.2', 'pw2', 'Shop C')"));
    }
    m_run = std::make_unique<RunState>();
    m_form1 = std::make_unique<TForm1>(m_run->context());
    m_form2 = new TForm2(m_form1.get());
    QVERIFY(m_form2->openAtStart(path, m_run->prompts));
    bindDataModule(*m_form1, *m_form2);
    m_tab = m_form1->registersTab;
    QVERIFY(m_tab);
    m_form1->show();
}

void TestRegistersTab::cleanup()
{
    m_form1.reset();
    m_run.reset();
    m_dir.reset();
}

void TestRegistersTab::gridShowsTheRegisterList()
{
    auto *grid = m_form1->TabRegisters->findChild<DataGrid *>(QStringLiteral("DBGrid2"));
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

    // The top panel shows the active register, the password masked.
    QCOMPARE(m_form1->DBEdit1->echoMode(), QLineEdit::Password);
    QCOMPARE(m_form1->DBEdit1->text(), QStringLiteral("secret1"));
    QVERIFY(!m_form1->DBEdit1->displayText().contains(QStringLiteral("secret1")));
    QCOMPARE(m_form1->DBEdit2->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(m_tab->DBMemo1->toPlainText(), QStringLiteral("Shop A"));
}

void TestRegistersTab::lookupAndGridMoveTheActiveRegister()
{
    DBLookupComboBox *lookup = m_form1->DBLookupComboBox1;
    QCOMPARE(lookup->count(), 2);
    QCOMPARE(lookup->currentText(), QStringLiteral("AB1"));
    // The user picks the second register in the lookup box.
    lookup->setFocus();
    lookup->showPopup();
    QTest::keyClick(lookup->view(), Qt::Key_Down);
    QTest::keyClick(lookup->view(), Qt::Key_Return);
    QCOMPARE(m_form2->activeRegisterZn(), QStringLiteral("CD2"));
    QCOMPARE(m_tab->DBGrid2->currentIndex().row(), 1);
    QCOMPARE(m_form1->DBEdit2->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(m_tab->DBMemo1->toPlainText(), QStringLiteral("Shop C"));

    // A click on the first row of the grid moves it back.
    DataGrid *grid = m_tab->DBGrid2;
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_form2->activeRegisterZn(), QStringLiteral("AB1"));
    QCOMPARE(lookup->currentText(), QStringLiteral("AB1"));
    QCOMPARE(m_form1->DBEdit2->text(), QStringLiteral("127.0.0.1"));
}

void TestRegistersTab::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("no") << false << QStringList{"AB1", "CD2"};
    QTest::newRow("yes") << true << QStringList{"CD2"};
}

void TestRegistersTab::deleteAsksFirst()
{
    QFETCH(bool, answer);
    m_run->prompts.confirmAnswers.enqueue(answer);
    auto *button = m_tab->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbDelete"));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_run->prompts.prompts.size(), 1);
    QCOMPARE(m_run->prompts.prompts.first().kind, RecordingPrompts::Prompt::Confirm);
    QStringList left;
    for (int i = 0; i < m_form1->DBLookupComboBox1->count(); ++i)
        left.append(m_form1->DBLookupComboBox1->itemText(i));
    QTEST(left, "left");
    QCOMPARE(m_form2->activeRegisterZn(), left.first());
    m_form2->qry_zn->refresh();
    QCOMPARE(m_form2->qry_zn->rowCount(), left.size());
}

void TestRegistersTab::memoEditsTheHeader()
{
    DBMemo *memo = m_tab->DBMemo1;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" ltd"));
    QCOMPARE(m_form2->qry_zn->state(), DataSet::Edit);
    QCOMPARE(m_form2->qry_zn->text(QStringLiteral("inf")), QStringLiteral("Shop A ltd"));
    auto *post = m_tab->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbPost"));
    QVERIFY(post->isEnabled());
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(m_form2->qry_zn->state(), DataSet::Browse);
    m_form2->qry_zn->refresh();
    QCOMPARE(memo->toPlainText(), QStringLiteral("Shop A ltd"));
    QVERIFY(m_run->prompts.prompts.isEmpty());
}

void TestRegistersTab::postingTakesTheCellBeingTyped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("post button") << "post";
    QTest::newRow("another row in the lookup box") << "lookup";
    QTest::newRow("another tab") << "tab";
    QTest::newRow("closing the program") << "close";
}

// +, serial, Tab, password, Tab, IP, and then the row is posted without leaving
// the IP cell first: the IP is stored with the rest.
void TestRegistersTab::postingTakesTheCellBeingTyped()
{
    QFETCH(QString, how);
    m_form1->PageControl1->setCurrentWidget(m_form1->TabRegisters);
    DataGrid *grid = m_tab->DBGrid2;
    QTest::mouseClick(m_tab->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbInsert")), Qt::LeftButton);
    QCOMPARE(m_form2->qry_zn->state(), DataSet::Insert);
    QApplication::setActiveWindow(m_form1.get());
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(m_form2->qry_zn->currentRow(), 0));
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
    // The IP is still in its cell editor.
    QVERIFY(QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget()));

    if (how == QLatin1String("post")) {
        QTest::mouseClick(m_tab->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbPost")), Qt::LeftButton);
    } else if (how == QLatin1String("lookup")) {
        m_form2->setActiveRegister(QStringLiteral("AB1"));
    } else if (how == QLatin1String("tab")) {
        m_form1->PageControl1->setCurrentWidget(m_form1->TabGoods);
    } else {
        m_form1->close();
    }
    QCOMPARE(m_form2->qry_zn->state(), DataSet::Browse);
    Database db;
    db.open(m_form2->con_tb.path());
    DataSet stored(QStringLiteral("check"), db);
    stored.setSql(QStringLiteral("select * from tb_zn where zn = 'EF3'"));
    stored.open();
    QCOMPARE(stored.rowCount(), 1);
    QCOMPARE(stored.text(QStringLiteral("pass")), QStringLiteral("pw3"));
    QCOMPARE(stored.text(QStringLiteral("ip")), QStringLiteral("10.0.0.3"));
    QVERIFY(m_run->prompts.prompts.isEmpty());
}

// + and then another tab: nothing was typed, so no empty register is stored.
void TestRegistersTab::leavingDropsAnUntouchedNewRow()
{
    m_form1->PageControl1->setCurrentWidget(m_form1->TabRegisters);
    QTest::mouseClick(m_tab->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbInsert")), Qt::LeftButton);
    QCOMPARE(m_form2->qry_zn->state(), DataSet::Insert);
    m_form1->PageControl1->setCurrentWidget(m_form1->TabGoods);
    QCOMPARE(m_form2->qry_zn->state(), DataSet::Browse);
    m_form2->qry_zn->refresh();
    QCOMPARE(m_form2->qry_zn->rowCount(), 2);
}

QTEST_MAIN(TestRegistersTab)
#include "tst_registerstab.moc"

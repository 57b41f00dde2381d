#include "app/DBEdit.h"
#include "app/DBLookupComboBox.h"
#include "app/DBMemo.h"
#include "app/DataBinding.h"
#include "app/DataGrid.h"
#include "app/DataNavigator.h"
#include "app/RegistersTab.h"
#include "app/TForm1.h"
#include "core/RecordingPrompts.h"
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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingPrompts> m_prompts;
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
    m_prompts = std::make_unique<RecordingPrompts>();
    m_form1 = std::make_unique<TForm1>(*m_prompts);
    m_form2 = new TForm2(m_form1.get());
    QVERIFY(m_form2->openAtStart(path, *m_prompts));
    bindDataModule(*m_form1, *m_form2);
    m_tab = m_form1->registersTab;
    QVERIFY(m_tab);
    m_form1->show();
}

void TestRegistersTab::cleanup()
{
    m_form1.reset();
    m_prompts.reset();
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
    m_prompts->confirmAnswers.enqueue(answer);
    auto *button = m_tab->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbDelete"));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_prompts->prompts.size(), 1);
    QCOMPARE(m_prompts->prompts.first().kind, RecordingPrompts::Prompt::Confirm);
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
    QVERIFY(m_prompts->prompts.isEmpty());
}

QTEST_MAIN(TestRegistersTab)
#include "tst_registerstab.moc"

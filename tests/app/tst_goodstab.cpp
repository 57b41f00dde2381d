#include "SimulatedRegister.h"
#include "app/GoodsGridView.h"
#include "app/GoodsTab.h"
#include "app/TForm1.h"
#include "core/RecordingPrompts.h"
#include "goods/GoodsGrid.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestGoodsTab : public QObject {
    Q_OBJECT
private:
    struct Window {
        RecordingPrompts prompts;
        TForm1 form{prompts};
        GoodsTab &tab = *form.goodsTab;
        GoodsGrid &grid = *tab.grid;
        GoodsGridView &view = *tab.StringGrid1;

        Window()
        {
            form.show();
            QApplication::setActiveWindow(&form);
            QVERIFY(QTest::qWaitForWindowActive(&form));
        }
        // A click on the cell (grid numbers).
        void click(int column, int row)
        {
            const QRect r = view.visualRect(grid.index(row - 1, column));
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
        }
        // Types each character into whatever has the focus then (the cell
        // editor opens on the first one).
        void type(const QString &text)
        {
            for (QChar c : text) {
                const int key = c.unicode() < 128 ? QKeySequence(QString(c))[0].key() : Qt::Key_unknown;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
                QApplication::sendEvent(QApplication::focusWidget(), &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
                QApplication::sendEvent(QApplication::focusWidget(), &release);
            }
        }
        void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }
    };

private Q_SLOTS:
    void toolStripAndShape();
    void keyFilter_data();
    void keyFilter();
    void enterCommitsAndMoves_data();
    void enterCommitsAndMoves();
    void uktZedEditor();
    void clipboardKeys();
    void readAndWriteThroughTheButtons();
    void refusedBatchSize();
};

void TestGoodsTab::toolStripAndShape()
{
    Window w;
    auto text = [&](const char *name) {
        if (auto *b = w.form.findChild<QPushButton *>(QString::fromUtf8(name)))
            return b->text();
        if (auto *l = w.form.findChild<QLabel *>(QString::fromUtf8(name)))
            return l->text();
        return w.form.findChild<QLineEdit *>(QString::fromUtf8(name))->text();
    };
    QCOMPARE(text("Button7"), QStringLiteral("Сортировка"));
    QCOMPARE(text("Label2"), QStringLiteral("0"));
    QCOMPARE(text("Button9"), QStringLiteral("УКТ ЗЕТ"));
    QCOMPARE(text("считать"), QStringLiteral("Считать Коды"));
    QCOMPARE(text("Записать"), QStringLiteral("Записать Коды"));
    QCOMPARE(text("Label11"), QStringLiteral("по"));
    QCOMPARE(text("EditPLU"), QStringLiteral("100"));
    QCOMPARE(text("Button3"), QStringLiteral("Удалить все Коды"));
    QCOMPARE(text("Label12"), QStringLiteral("ШК Акцизної марки признак = 128"));
    QCOMPARE(w.view.columnWidth(2), 250);
    QCOMPARE(w.view.rowHeight(0), 24);
    QCOMPARE(w.grid.rows(), 10000);
    QVERIFY(w.form.C1->isEnabled() && w.form.C2->isEnabled() && w.form.menuPaste->isEnabled());
    QVERIFY(!w.tab.ComboBox1->isVisible());
    QVERIFY(!w.view.editingEnabled());
    w.click(0, 1);
    QVERIFY(w.view.editingEnabled());
    QTest::mouseClick(&w.tab, Qt::LeftButton, {}, QPoint(w.tab.width() - 200, w.tab.height() - 2));
    QVERIFY(!w.view.editingEnabled());
}

void TestGoodsTab::keyFilter_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    QTest::newRow("letter into the price") << 3 << "a" << "";
    QTest::newRow("12,5 into the price") << 3 << "12,5" << "12,5";
    QTest::newRow("12.5 into the price") << 3 << "12.5" << "12.5";
    QTest::newRow("; into a name") << 2 << "a;b" << "ab";
    QTest::newRow("Cyrillic into a name") << 2 << "Хліб" << "Хліб";
    QTest::newRow("braces into a name") << 2 << "{x}[y]" << "xy";
}

void TestGoodsTab::keyFilter()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    Window w;
    w.click(column, 3);
    w.type(typed);
    QCOMPARE(w.grid.cell(column, 3), cell);
}

void TestGoodsTab::enterCommitsAndMoves_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QPoint>("after"); // current cell after Enter
    QTest::addColumn<bool>("marked");
    QTest::newRow("next column") << 3 << 2 << "5" << QPoint(4, 2) << true;
    QTest::newRow("last column to the next row") << 9 << 5 << "5" << QPoint(0, 6) << true;
    QTest::newRow("unchanged cell stays") << 3 << 2 << "" << QPoint(3, 2) << false;
}

void TestGoodsTab::enterCommitsAndMoves()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QPoint, after);
    QFETCH(bool, marked);
    Window w;
    w.click(column, row);
    w.type(typed);
    w.key(Qt::Key_Return);
    QCOMPARE(QPoint(w.tab.currentColumn(), w.tab.currentRow()), after);
    QCOMPARE(w.grid.isEdited(column, row), marked);
    if (marked)
        QCOMPARE(w.grid.data(w.grid.index(row - 1, column), Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 255, 74));
    QCOMPARE(w.tab.pendingEdit(), QPoint(-1, -1));
}

void TestGoodsTab::uktZedEditor()
{
    Window w;
    w.tab.setUktZedCodes({"2203", "0406"});
    for (int r = 1; r <= 4; ++r)
        w.grid.setRowTexts(r, {QString::number(r)});
    QComboBox *editor = w.tab.ComboBox1;

    w.click(1, 2);
    QVERIFY(editor->isVisible());
    QCOMPARE(QPoint(w.tab.currentColumn(), w.tab.currentRow()), QPoint(1, 2));
    editor->setCurrentIndex(1);
    Q_EMIT editor->activated(1);
    QVERIFY(!editor->isVisible());
    QCOMPARE(w.grid.cell(1, 2), QStringLiteral("2203"));
    QCOMPARE(QPoint(w.tab.currentColumn(), w.tab.currentRow()), QPoint(2, 2));

    // Row 3 takes the entry still chosen when the editor loses the focus.
    w.click(1, 3);
    QVERIFY(editor->isVisible());
    w.click(5, 4);
    QVERIFY(!editor->isVisible());
    QCOMPARE(w.grid.cell(1, 3), QStringLiteral("2203"));

    // A typed code that is not in the list is not taken.
    w.grid.setCell(1, 1, QStringLiteral("keep"));
    w.click(1, 1);
    editor->setEditText(QStringLiteral("777"));
    w.click(5, 4);
    QCOMPARE(w.grid.cell(1, 1), QStringLiteral("keep"));
    QVERIFY(w.form.activityLog.lines().contains(QStringLiteral("5")));
}

void TestGoodsTab::clipboardKeys()
{
    Window w;
    w.grid.setRowTexts(1, {"1", "u1", "n1"});
    w.grid.setRowTexts(2, {"2", "u2", "n2"});
    w.view.selectionModel()->select(QItemSelection(w.grid.index(0, 0), w.grid.index(1, 2)),
                                    QItemSelectionModel::ClearAndSelect);
    w.view.setFocus();
    QTest::keyClick(&w.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1\tu1\tn1\r\n2\tu2\tn2\r\n"));

    QApplication::clipboard()->setText(QStringLiteral("x"));
    QTest::keyClick(&w.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x"));

    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
    w.view.selectionModel()->select(QItemSelection(w.grid.index(299, 3), w.grid.index(299, 3)),
                                    QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&w.view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.grid.rowTexts(300).mid(3, 2), QStringList({"a", "b"}));
    QCOMPARE(w.grid.rowTexts(301).mid(3, 2), QStringList({"c", "d"}));

    QApplication::clipboard()->setText(QStringLiteral("m\tn\no\tp\n"));
    w.view.selectionModel()->select(QItemSelection(w.grid.index(9, 0), w.grid.index(9, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    w.form.menuPaste->trigger(); // LF only: the menu paste writes nothing
    QCOMPARE(w.grid.cell(0, 10), QString());

    QTest::keyClick(&w.view, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.grid.cell(3, 300), QString());
    QCOMPARE(w.grid.rowTexts(0), GoodsGrid::titles());
    QCOMPARE(w.grid.rows(), 10000);
}

void TestGoodsTab::readAndWriteThroughTheButtons()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({"--sample-goods", "40"}), qPrintable(sim.errorString()));
    Window w;
    w.form.activeRegister = [&] { return RegisterTarget{"SIM", sim.address(), sim.password()}; };
    w.tab.считать->click();
    QCOMPARE(w.prompts.lastMessage(), QStringLiteral("РРО «ОРНЕТА»: завершено"));
    QCOMPARE(w.grid.rows(), 42);
    QCOMPARE(w.tab.Label2->text(), QStringLiteral("40"));
    QVERIFY(w.form.task);

    w.tab.EditPLU->setText(QStringLiteral("25"));
    w.tab.Записать->click();
    QVERIFY(w.prompts.lastMessage().startsWith(QStringLiteral("РРО «ОРНЕТА»: Записано по № 40 ,")));
    QCOMPARE(w.tab.Label2->text(), QStringLiteral("40"));
}

void TestGoodsTab::refusedBatchSize()
{
    Window w;
    w.form.activeRegister = [] { return RegisterTarget{"SIM", "127.0.0.1:1", "1"}; };
    w.grid.setRowTexts(1, {"1", "", "x"});
    w.tab.EditPLU->setText(QStringLiteral("-1"));
    w.tab.Записать->click();
    QCOMPARE(w.prompts.messages().size(), 1);
    QCOMPARE(w.prompts.messages().first().caption, QStringLiteral("Ошибка"));
    QVERIFY(!w.form.activityLog.lines().contains(QStringLiteral("проверка связи с рро")));
}

QTEST_MAIN(TestGoodsTab)
#include "tst_goodstab.moc"

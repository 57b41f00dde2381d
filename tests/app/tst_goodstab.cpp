/*
 * Drives the goods tab as a user would, through mouse clicks, typed keys, the clipboard and button
 * presses, and checks the grid, the prompts recorded by RecordingPrompts, the activity log and the
 * requests a SimulatedRegister received. Each test builds a Window that holds its own RunState,
 * Worker, database and GoodsTab. The tab asks a lambda for the active register at every command,
 * so a test may set the active field after the window is built. Commands run on the Worker, so a
 * test waits until it stops running before judging. Helpers use grid numbering, in which row 1 is
 * the first goods row and model row 0, while grid row 0 holds the titles.
 */
#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/MainWindow.h"
#include "app/models/RegisterListModel.h"
#include "app/models/TextTableModel.h"
#include "app/tabs/GoodsTab.h"
#include "app/widgets/GoodsComparisonView.h"
#include "app/widgets/GoodsGridView.h"
#include "app/widgets/WriteHistoryDialog.h"
#include "core/Worker.h"
#include "db/Database.h"
#include "db/repositories/WriteHistoryRepository.h"
#include "goods/GoodsGrid.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestGoodsTab : public QObject {
    Q_OBJECT
private:
    // A database of its own, where the tab's writes keep their history.
    struct OwnDatabase {
        // folder is declared before database, so it exists when the constructor opens the file and
        // is destroyed only after the database.
        QTemporaryDir folder;
        Database database;
        OwnDatabase() { database.open(folder.filePath(QStringLiteral("bazess.accdb"))); }
    };
    // The goods tab alone, in a window of its own, talking to the register `active`.
    struct Window {
        // Members are initialised in declaration order: run comes before everything that takes its
        // context, own and registers come before the constructor's showData, and tab comes before
        // the view is looked up inside it.
        RunState run;
        RecordingPrompts &prompts = run.prompts;
        Worker commands{run.context()};
        RegisterTarget active;
        OwnDatabase own;
        RegisterListModel registers{own.database};
        // The lambda reads active at each call, so an address set after construction reaches the
        // next command.
        GoodsTab tab{run.context(), [this] { return active; }, commands};
        // The grid view is found by its object name inside the tab, and grid refers to the model
        // that this view shows.
        GoodsGridView &view = *part<GoodsGridView>(&tab, "StringGrid1");
        GoodsGrid &grid = view.goods();

        // The tab is shown at a fixed size and made the active window, so clicks land on real
        // cells and key events have a focus widget. A QVERIFY inside a constructor only returns
        // from the constructor: the failure is recorded, but the test body still runs.
        Window()
        {
            tab.showData(own.database, registers);
            tab.resize(1160, 570);
            tab.show();
            QApplication::setActiveWindow(&tab);
            QVERIFY(QTest::qWaitForWindowActive(&tab));
        }
        // A click on the cell (grid numbers).
        void click(int column, int row)
        {
            // Maps grid numbering to the model, so row 3 becomes model row 2 while the column
            // stays the same, then clicks the centre of that cell.
            const QRect r = view.visualRect(grid.index(row - 1, column));
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
        }
        // Types each character into whatever has the focus then (the cell
        // editor opens on the first one).
        void type(const QString &text)
        {
            for (QChar c : text) {
                // ASCII characters get their key code from QKeySequence, while others such as
                // Cyrillic letters go as Key_unknown carrying the character as text. Each event is
                // sent to whatever has the focus at that moment, because the first character can
                // move the focus into a newly opened editor.
                const int key = c.unicode() < 128 ? QKeySequence(QString(c))[0].key() : Qt::Key_unknown;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
                QApplication::sendEvent(QApplication::focusWidget(), &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
                QApplication::sendEvent(QApplication::focusWidget(), &release);
            }
        }
        void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }
        // Goods 1 to `count`, each one a write takes as it is.
        void fillGoods(int count)
        {
            // Each row gets ten texts: its own number as code, an empty second column, the name
            // "x", five "1" columns, "0" and an empty last column.
            for (int r = 1; r <= count; ++r)
                grid.setRowTexts(
                    r, {QString::number(r), u""_s, u"x"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u""_s});
        }
        // Clicks a button of the tab and waits for the command it started.
        bool command(const char *button)
        {
            // If the click starts nothing, isRunning is already false and the wait ends at once; a
            // timeout of 20 s returns false, so callers wrap the call in QVERIFY.
            part<QPushButton>(&tab, button)->click();
            return QTest::qWaitFor([this] { return !commands.isRunning(); }, 20000);
        }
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
    void confirmations_data();
    void confirmations();
    void badCellIsSelected_data();
    void badCellIsSelected();
    void compareWriteChangesAndHistory();
    void anotherRegisterGetsNothing_data();
    void anotherRegisterGetsNothing();
    void writeStops();
    void compareStops();
    void tabCommitsThePendingEdit_data();
    void tabCommitsThePendingEdit();
    void closingTheUktZedListIsNoEntry();
    void clipboardKeysInACellEditor();
    void counterAfterAFileLoad();
    void counterAfterAFailedRead_data();
    void counterAfterAFailedRead();
    void counterKeepsStepWithTheWrite();
    void emptyTableWriteShowsNoProgress();
    void windowMenusReachTheTab();
};

void TestGoodsTab::toolStripAndShape()
{
    Window w;
    // Tries a button first, then a label, and finally requires a line edit of that name.
    auto text = [&](const char *name) {
        const QString objectName = QString::fromUtf8(name);
        if (auto *b = w.tab.findChild<QPushButton *>(objectName))
            return b->text();
        if (auto *l = w.tab.findChild<QLabel *>(objectName))
            return l->text();
        return part<QLineEdit>(&w.tab, name)->text();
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
    // Column 2 is 250 px wide, rows are 24 px high, and the grid starts with 10000 rows before any
    // goods are loaded.
    QCOMPARE(w.view.columnWidth(2), 250);
    QCOMPARE(w.view.rowHeight(0), 24);
    QCOMPARE(w.grid.rows(), 10000);
    QVERIFY(!part<QComboBox>(&w.tab, "ComboBox1")->isVisible());
    // Editing starts off, a click on a cell turns it on, and a click on the tab itself, 2 px above
    // its bottom edge, turns it off again.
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
    // Column 3 takes digits with either a comma or a dot and drops letters, while column 2 drops
    // ";", braces and brackets but keeps Cyrillic letters.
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
    // Row 3 is in the middle of the empty grid, so the cell held nothing before the typing.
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
    // Enter after typing moves one column right, and from column 9 it wraps to column 0 of the
    // next row. Without typing, the current cell stays where it is and nothing is marked.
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
    QCOMPARE(QPoint(w.view.cellColumn(), w.view.cellRow()), after);
    QCOMPARE(w.grid.isEdited(column, row), marked);
    // An edited cell is painted on the yellow of edited cells, an unchanged one is not.
    const QRect cell = w.view.visualRect(w.grid.index(row - 1, column));
    // Samples the pixel at (2, 2) of the grabbed cell, inside the cell rather than on its border.
    const QColor painted = w.view.viewport()->grab(cell).toImage().pixelColor(2, 2);
    QCOMPARE(painted == QColor(255, 255, 74), marked);
    // (-1, -1) means no edit is left pending after Enter, whether or not anything was typed.
    QCOMPARE(w.view.pendingEdit(), QPoint(-1, -1));
}

void TestGoodsTab::uktZedEditor()
{
    Window w;
    // Two codes are given, yet index 1 below yields "2203", the first of them, so the list holds
    // one more entry in front of the given codes.
    w.tab.setUktZedCodes({u"2203"_s, u"0406"_s});
    for (int r = 1; r <= 4; ++r)
        w.grid.setRowTexts(r, {QString::number(r)});
    QComboBox *editor = part<QComboBox>(&w.tab, "ComboBox1");

    w.click(1, 2);
    QVERIFY(editor->isVisible());
    QCOMPARE(QPoint(w.view.cellColumn(), w.view.cellRow()), QPoint(1, 2));
    editor->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is emitted here as a user's
    // choice would emit it.
    Q_EMIT editor->activated(1);
    QVERIFY(!editor->isVisible());
    QCOMPARE(w.grid.cell(1, 2), QStringLiteral("2203"));
    // After a choice the current cell moves one column to the right, from (1, 2) to (2, 2).
    QCOMPARE(QPoint(w.view.cellColumn(), w.view.cellRow()), QPoint(2, 2));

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
    // The refusal of "777" leaves a line reading "5" in the activity log.
    QVERIFY(w.run.log.lines().contains(QStringLiteral("5")));
}

void TestGoodsTab::clipboardKeys()
{
    Window w;
    w.grid.setRowTexts(1, {u"1"_s, u"u1"_s, u"n1"_s});
    w.grid.setRowTexts(2, {u"2"_s, u"u2"_s, u"n2"_s});
    w.view.selectionModel()->select(QItemSelection(w.grid.index(0, 0), w.grid.index(1, 2)),
                                    QItemSelectionModel::ClearAndSelect);
    w.view.setFocus();
    QTest::keyClick(&w.view, Qt::Key_C, Qt::ControlModifier);
    // The selection, model rows 0–1 by columns 0–2, is copied as tab-separated cells with each row
    // ending in CRLF.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1\tu1\tn1\r\n2\tu2\tn2\r\n"));

    QApplication::clipboard()->setText(QStringLiteral("x"));
    // Ctrl+Shift+C must leave the clipboard's "x" in place.
    QTest::keyClick(&w.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x"));

    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
    // Model row 299 is grid row 300, so the 2×2 block lands in grid rows 300–301, columns 3–4.
    w.view.selectionModel()->select(QItemSelection(w.grid.index(299, 3), w.grid.index(299, 3)),
                                    QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&w.view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.grid.rowTexts(300).mid(3, 2), QStringList({u"a"_s, u"b"_s}));
    QCOMPARE(w.grid.rowTexts(301).mid(3, 2), QStringList({u"c"_s, u"d"_s}));
    // Pasted cells show as edits (yellow), as typed ones do.
    QVERIFY(w.grid.data(w.grid.index(299, 3), GoodsGrid::EditedRole).toBool());
    QVERIFY(w.grid.data(w.grid.index(300, 4), GoodsGrid::EditedRole).toBool());
    // Column 5 of grid row 301 lies outside the pasted block, so it is not marked as edited.
    QVERIFY(!w.grid.data(w.grid.index(300, 5), GoodsGrid::EditedRole).toBool());

    QApplication::clipboard()->setText(QStringLiteral("m\tn\no\tp\n"));
    w.view.selectionModel()->select(QItemSelection(w.grid.index(9, 0), w.grid.index(9, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    w.tab.pasteRows(); // LF only: the menu paste writes nothing
    // The check reads column 0 of grid row 10, which is the selected model row 9.
    QCOMPARE(w.grid.cell(0, 10), QString());

    // After the cut, the pasted cell at column 3, row 300 is empty, while row 0 still holds the
    // titles and the grid keeps its 10000 rows.
    QTest::keyClick(&w.view, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.grid.cell(3, 300), QString());
    QCOMPARE(w.grid.rowTexts(0), GoodsGrid::titles());
    QCOMPARE(w.grid.rows(), 10000);
}

void TestGoodsTab::readAndWriteThroughTheButtons()
{
    SimulatedRegister sim;
    // The simulator starts with 40 sample goods; the serial it reports is the one set as active
    // below.
    QVERIFY2(sim.start({u"--sample-goods"_s, u"40"_s}), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, sim.address(), sim.password()};
    QVERIFY(w.command("считать"));
    QCOMPARE(w.prompts.lastMessage(), QStringLiteral("РРО «ОРНЕТА»: завершено"));
    for (const RecordingPrompts::Prompt &p : w.prompts.prompts)
        QVERIFY(p.kind != RecordingPrompts::Prompt::Confirm); // nothing to lose in a fresh grid
    // Reading 40 goods gives the grid 42 rows, while the counter Label2 shows 40.
    QCOMPARE(w.grid.rows(), 42);
    QCOMPARE(part<QLabel>(&w.tab, "Label2")->text(), QStringLiteral("40"));

    part<QLineEdit>(&w.tab, "EditPLU")->setText(QStringLiteral("25"));
    QVERIFY(w.command("Записать"));
    QVERIFY(w.prompts.lastMessage().startsWith(QStringLiteral("РРО «ОРНЕТА»: Записано по № 40 ,")));
    QCOMPARE(part<QLabel>(&w.tab, "Label2")->text(), QStringLiteral("40"));
    // The write is in the history, the grid as its source.
    const QList<WriteHistoryEntry> writes = WriteHistoryRepository(w.own.database).writes(w.active.zn);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().source, QStringLiteral("таблица"));
    // All 40 goods count as unchanged, because the grid holds exactly what was just read from the
    // register.
    QCOMPARE(writes.first().sent, 40);
    QCOMPARE(writes.first().unchanged, 40);
}

void TestGoodsTab::refusedBatchSize()
{
    Window w;
    w.active = RegisterTarget{u"SIM"_s, u"127.0.0.1:1"_s, u"1"_s};
    w.grid.setRowTexts(1, {u"1"_s, u""_s, u"x"_s});
    // A batch size of -1 must give exactly one message, captioned "Ошибка".
    part<QLineEdit>(&w.tab, "EditPLU")->setText(QStringLiteral("-1"));
    QVERIFY(w.command("Записать"));
    QCOMPARE(w.prompts.messages().size(), 1);
    QCOMPARE(w.prompts.messages().first().caption, QStringLiteral("Ошибка"));
    // The log holds no connection check, so the size is refused before the register is contacted.
    QVERIFY(!w.run.log.lines().contains(QStringLiteral("проверка связи с рро")));
}

// Each command that loses data asks first; "Нет" changes nothing.
void TestGoodsTab::confirmations_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("answer");
    const QString clear = QStringLiteral("Удалить все товары в РРО ПН4000000888?");
    const QString cut = QStringLiteral("Очистить всю таблицу кодов? Все товары в ней (1) будут удалены.");
    const QString read = QStringLiteral(
        "Изменения таблицы кодов не сохранены в файл и будут потеряны. Считать коды из РРО ПН4000000888?");
    QTest::newRow("Удалить все Коды, Нет") << "Button3" << clear << false;
    QTest::newRow("Удалить все Коды, Да") << "Button3" << clear << true;
    QTest::newRow("Ctrl+X, Нет") << "Ctrl+X" << cut << false;
    QTest::newRow("Ctrl+X, Да") << "Ctrl+X" << cut << true;
    QTest::newRow("Очистить всё, Нет") << "menuClearAll" << cut << false;
    QTest::newRow("read over edits, Нет") << "считать" << read << false;
    QTest::newRow("read over edits, Да") << "считать" << read << true;
    // A goods file takes the grid's place as a read does.
    const QString open =
        QStringLiteral("Изменения таблицы кодов не сохранены в файл и будут потеряны. Открыть кодировку из файла?");
    QTest::newRow("CSV over edits, Нет") << "openCsv" << open << false;
    QTest::newRow("CSV over edits, Да") << "openCsv" << open << true;
    QTest::newRow("workbook over edits, Нет") << "openWorkbook" << open << false;
    QTest::newRow("workbook over edits, Да") << "openWorkbook" << open << true;
}

void TestGoodsTab::confirmations()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    QFETCH(bool, answer);
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--sample-goods"_s, u"3"_s, u"--serial"_s, u"ПН4000000888"_s}), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"ПН4000000888"_s, sim.address(), sim.password()};
    w.grid.setRowTexts(1, {u"9"_s, u""_s, u"Торт"_s});
    // One answer is queued for the single confirmation that the command is expected to ask.
    w.prompts.confirmAnswers.enqueue(answer);
    // Ctrl+X, the clear-all entry and the two file opens are driven directly, without waiting on
    // the worker; the remaining commands go through their buttons.
    if (command == QLatin1String("Ctrl+X")) {
        w.view.setFocus();
        QTest::keyClick(&w.view, Qt::Key_X, Qt::ControlModifier);
    } else if (command == QLatin1String("menuClearAll")) {
        w.tab.clearAll();
    } else if (command == QLatin1String("openCsv")) {
        w.tab.openCsv();
    } else if (command == QLatin1String("openWorkbook")) {
        w.tab.openWorkbook();
    } else {
        QVERIFY(w.command(qPrintable(command)));
    }
    // The first prompt must be the confirmation itself, with this exact caption and question.
    QCOMPARE(w.prompts.prompts.first().kind, RecordingPrompts::Prompt::Confirm);
    QCOMPARE(w.prompts.prompts.first().caption, QStringLiteral("Подтверждение"));
    QCOMPARE(w.prompts.prompts.first().text, question);
    // On a refusal, the confirmation is the only prompt, the simulator received no request, and
    // row 1 keeps its code 9 and "Торт".
    if (!answer) {
        QCOMPARE(w.prompts.prompts.size(), 1);
        QVERIFY(sim.requestLog().isEmpty());
        QCOMPARE(w.grid.rowTexts(1).mid(0, 3), QStringList({u"9"_s, u""_s, u"Торт"_s}));
    } else if (command == QLatin1String("Button3")) {
        // The last request the simulator logged carries an X-HTTP-Method-Override header with the
        // value "  PUT".
        QCOMPARE(sim.requestLog().last().header("X-HTTP-Method-Override"), QByteArray("  PUT"));
    } else if (command == QLatin1String("Ctrl+X")) {
        QCOMPARE(w.grid.cell(0, 1), QString());
    } else if (command.startsWith(QLatin1String("open"))) {
        // The file dialog comes next (cancelled here).
        QCOMPARE(w.prompts.prompts.at(1).kind, RecordingPrompts::Prompt::OpenFile);
    } else {
        // After an accepted read, row 1 holds code "1" from the simulator's sample goods in place
        // of the user's 9.
        QCOMPARE(w.grid.rowTexts(1).mid(0, 1), QStringList({u"1"_s}));
    }
}

void TestGoodsTab::badCellIsSelected_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Записать Коды") << "Записать";
    QTest::newRow("Записать изменения") << "writeChanges";
    QTest::newRow("Сравнить с РРО") << "compareWithRegister";
}

void TestGoodsTab::badCellIsSelected()
{
    QFETCH(QString, button);
    SimulatedRegister sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, sim.address(), sim.password()};
    w.fillGoods(30);
    // "1,234,5" holds two commas and is not a number, so each of the three commands must stop
    // before sending anything.
    w.grid.setCell(GoodsGrid::Price, 22, QStringLiteral("1,234,5"));
    QVERIFY(w.command(button.toUtf8().constData()));
    QCOMPARE(w.prompts.lastMessage(), QStringLiteral("Ошибка: Строка 22, «цена»: \"1,234,5\" — не число"));
    // The bad cell becomes the current cell, at the price column of row 22.
    QCOMPARE(QPoint(w.view.cellColumn(), w.view.cellRow()), QPoint(GoodsGrid::Price, 22));
    QVERIFY(sim.requestLog().isEmpty());
}

namespace
{
// The codes of the goods posted past the challenge, in the order sent.
QStringList postedCodes(const SimulatedRegister &sim)
{
    QStringList codes;
    // Codes are taken in the order they appear in each body, batch after batch.
    static const QRegularExpression code(QStringLiteral("\"Code\":(\\d+)"));
    for (const LoggedRequest &r : sim.requestLog())
        if (r.method == "POST" && r.target == "/cgi/tbl/PLU" && !r.header("Authorization").isNull())
            for (const QRegularExpressionMatch &m : code.globalMatch(QString::fromUtf8(r.body)))
                codes << m.captured(1);
    return codes;
}

QStringList rowOf(const QTableView &view, int row)
{
    // The cast relies on the view's model being a TextTableModel; text gives the shown string of
    // each column.
    const auto &model = *static_cast<const TextTableModel *>(view.model());
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.text(row, c);
    return texts;
}
} // namespace

// A table just read compares equal; a price edit and a new row are listed,
// counted and marked in the grid, and a click on a line points at its row.
// "Записать изменения" posts those two goods alone, after which the register
// holds the grid, and "История записи" shows the write with the old price.
void TestGoodsTab::compareWriteChangesAndHistory()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--sample-goods"_s, u"40"_s}), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, sim.address(), sim.password()};
    // A button of a register command, and the wait for its end.
    auto click = [&](const QString &button) { QVERIFY(w.command(button.toUtf8().constData())); };
    // The read fills the grid with the simulator's 40 goods, so the first comparison has nothing
    // to list.
    click(u"считать"_s);
    auto *comparison = part<GoodsComparisonView>(&w.tab, "goodsComparison");
    auto *summary = part<QLabel>(comparison, "comparisonSummary");
    auto *list = part<QTableView>(comparison, "comparisonList");
    QVERIFY(!comparison->isVisible());
    click(u"compareWithRegister"_s);
    QVERIFY(comparison->isVisible());
    QCOMPARE(summary->text(),
             u"Сравнение с РРО SM4101000001 — новых: 0, изменённых: 0, без изменений: 40, только в РРО: 0"_s);
    QCOMPARE(list->model()->rowCount(), 0);

    const QString oldPrice = w.grid.cell(GoodsGrid::Price, 5);
    // The price is typed with a comma, "999,90", and the comparison list shows it with a dot,
    // "999.90".
    w.grid.setCell(GoodsGrid::Price, 5, u"999,90"_s);
    w.grid.setRowTexts(41, {u"41"_s, u""_s, u"Торт"_s, u"12,5"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u""_s});
    const QStringList before = w.grid.rowTexts(5);
    click(u"compareWithRegister"_s);
    QCOMPARE(summary->text(),
             u"Сравнение с РРО SM4101000001 — новых: 1, изменённых: 1, без изменений: 39, только в РРО: 0"_s);
    QCOMPARE(list->model()->rowCount(), 2);
    // Each list line gives the code, the changed column or "новый", the old value and the new one;
    // for the new row the last two are empty and the name.
    QCOMPARE(rowOf(*list, 0), (QStringList{u"5"_s, u"цена"_s, oldPrice, u"999.90"_s}));
    QCOMPARE(rowOf(*list, 1), (QStringList{u"41"_s, u"новый"_s, u""_s, u"Торт"_s}));
    QCOMPARE(w.grid.rowTexts(5), before); // comparing changes no cell
    // In row 5 the price cell itself is marked ChangedCellBackground and the other cells
    // ChangedBackground; the new row 41 is marked NewBackground and untouched rows get no colour.
    QCOMPARE(w.view.markOf(GoodsGrid::Price, 5), GoodsGridView::ChangedCellBackground);
    QCOMPARE(w.view.markOf(GoodsGrid::Name, 5), GoodsGridView::ChangedBackground);
    QCOMPARE(w.view.markOf(GoodsGrid::Code, 41), GoodsGridView::NewBackground);
    QCOMPARE(w.view.markOf(GoodsGrid::Price, 6), QColor());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
    QCOMPARE(w.view.cellRow(), 41);

    // The log is cleared, so postedCodes sees only the requests of this write.
    sim.clearRequestLog();
    click(u"writeChanges"_s);
    QVERIFY2(w.prompts.lastMessage().startsWith(u"РРО «ОРНЕТА»: Записано по № 41"_s),
             qPrintable(w.prompts.lastMessage()));
    QVERIFY(w.prompts.lastMessage().contains(u"без изменений: 39"_s));
    // Only the two differing goods are posted, the new 41 before the changed 5.
    QCOMPARE(postedCodes(sim), (QStringList{u"41"_s, u"5"_s}));
    QVERIFY(!comparison->isVisible());
    // A write hides the comparison and clears its marks; comparing again now counts all 41 goods
    // as unchanged.
    QCOMPARE(w.view.markOf(GoodsGrid::Price, 5), QColor());
    click(u"compareWithRegister"_s);
    QCOMPARE(summary->text(),
             u"Сравнение с РРО SM4101000001 — новых: 0, изменённых: 0, без изменений: 41, только в РРО: 0"_s);

    part<QPushButton>(&w.tab, "writeHistory")->click();
    auto *history = part<WriteHistoryDialog>(&w.tab, "writeHistoryDialog");
    QVERIFY(history->isVisible());
    auto *writes = part<QTableView>(history, "writeList");
    QCOMPARE(writes->model()->rowCount(), 1);
    // Columns from 1 on give the source, the kind of write, 2 goods sent and 39 unchanged.
    QCOMPARE(rowOf(*writes, 0).mid(1), (QStringList{u"таблица"_s, u"изменения"_s, u"2"_s, u"39"_s}));
    auto *goods = part<QTableView>(history, "writtenGoods");
    QStringList changed;
    QSet<QString> codes;
    for (int r = 0; r < goods->model()->rowCount(); ++r) {
        codes.insert(rowOf(*goods, r).at(0));
        if (rowOf(*goods, r).at(2) == u"изменён"_s)
            changed << rowOf(*goods, r).join(u'|');
    }
    QCOMPARE(codes, (QSet<QString>{u"41"_s, u"5"_s}));
    // The changed good's line joins code, name, status, column, old price, new price and an empty
    // last column.
    QCOMPARE(changed, QStringList{u"5|%1|изменён|цена|%2|999.90|"_s.arg(before.at(GoodsGrid::Name), oldPrice)});
    history->close();
}

// The active register's address answers with another serial number (an
// address handed out anew): "Записать Коды" and "Удалить все Коды" post nothing.
void TestGoodsTab::anotherRegisterGetsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Записать Коды") << "Записать";
    QTest::newRow("Удалить все Коды") << "Button3";
}

void TestGoodsTab::anotherRegisterGetsNothing()
{
    QFETCH(QString, button);
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--sample-goods"_s, u"3"_s, u"--serial"_s, u"ПН4000000111"_s}), qPrintable(sim.errorString()));
    Window w;
    // The simulator reports serial ПН4000000111 while the active register expects ПН4000000999.
    w.active = RegisterTarget{u"ПН4000000999"_s, sim.address(), sim.password()};
    w.grid.setRowTexts(1, {u"9"_s, u""_s, u"Торт"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u""_s});
    QVERIFY(w.command(qPrintable(button)));
    QCOMPARE(w.prompts.lastMessage(),
             QStringLiteral("Ошибка: По адресу %1 отвечает РРО ПН4000000111, а не ПН4000000999").arg(sim.address()));
    QVERIFY(!sim.requestLog().isEmpty()); // the check asked
    // Every logged request is a GET, so the serial check ran but nothing was posted to the
    // register.
    for (const LoggedRequest &r : sim.requestLog())
        QCOMPARE(r.method, QByteArray("GET"));
}

// "Стоп" of the window's command bar ends the write in the middle of a batch:
// that batch counts as not written, the ones before stay.
void TestGoodsTab::writeStops()
{
    SimulatedRegister sim;
    // 40 goods go in batches of 10, with each answer delayed by 300 ms, which leaves time for the
    // cancel to arrive between answers.
    QVERIFY2(sim.start({u"--sample-goods"_s, u"40"_s, u"--delay-ms"_s, u"300"_s}), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, sim.address(), sim.password()};
    w.fillGoods(40);
    part<QLineEdit>(&w.tab, "EditPLU")->setText(QStringLiteral("10"));
    QStringList shown;
    connect(&w.commands, &Worker::progressChanged, this, [&](const QString &text) {
        shown << text;
        if (text == QStringLiteral("записано 10 из 40"))
            w.commands.cancel();
    });
    QVERIFY(w.command("Записать"));
    // Progress begins with an empty text, then "записано 0 из 40", and stops after the first batch
    // at "записано 10 из 40".
    QCOMPARE(shown, QStringList({QString(), u"записано 0 из 40"_s, u"записано 10 из 40"_s}));
    QVERIFY2(w.prompts.lastMessage().startsWith(
                 QStringLiteral("РРО «ОРНЕТА»: Запись остановлена: записано 10 из 40\r\nЗаписано по № 10 ,")),
             qPrintable(w.prompts.lastMessage()));
    int sent = 0;
    for (const LoggedRequest &r : sim.requestLog())
        sent += r.method == "POST" && !r.header("Authorization").isNull();
    // Exactly one authorised POST is in the simulator's log, which is the batch that was answered.
    QCOMPARE(sent, 1);
    QVERIFY(w.view.isEnabled());
    // The worker kept the history through its own connection: the batch the
    // register answered is in it, the stopped one is not.
    const QList<WriteHistoryEntry> writes = WriteHistoryRepository(w.own.database).writes(w.active.zn);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().sent, 10);
}

// "Стоп" during "Сравнить с РРО" ends the reading without a message; the grid
// shows no comparison and takes edits again.
void TestGoodsTab::compareStops()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--sample-goods"_s, u"5"_s, u"--delay-ms"_s, u"300"_s}), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, sim.address(), sim.password()};
    w.grid.setRowTexts(1, {u"1"_s, u""_s, u"x"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u""_s});
    part<QPushButton>(&w.tab, "compareWithRegister")->click();
    // The click starts the worker at once, and the grid is disabled while the comparison reads.
    QVERIFY(w.commands.isRunning());
    QVERIFY(!w.view.isEnabled());
    w.commands.cancel();
    QVERIFY(QTest::qWaitFor([&] { return !w.commands.isRunning(); }, 20000));
    QVERIFY(!part<GoodsComparisonView>(&w.tab, "goodsComparison")->isVisible());
    QCOMPARE(w.prompts.messages().size(), 0);
    QVERIFY(w.view.isEnabled());
}

// Tab reaches the key filter, from the cell editor and from the grid alike: the
// pending edit is marked and a later Enter does not move.
void TestGoodsTab::tabCommitsThePendingEdit_data()
{
    QTest::addColumn<bool>("inEditor");
    QTest::newRow("in the cell editor") << true;
    QTest::newRow("in the grid") << false;
}

void TestGoodsTab::tabCommitsThePendingEdit()
{
    QFETCH(bool, inEditor);
    Window w;
    w.click(3, 2);
    w.type(QStringLiteral("5"));
    if (!inEditor) {
        // Closing the editor and focusing the grid leaves the typed "5" pending rather than
        // committed, as pendingEdit (3, 2) shows.
        w.view.closePersistentEditor(w.grid.index(1, 3));
        w.view.setFocus();
    }
    QCOMPARE(w.view.pendingEdit(), QPoint(3, 2));
    // Tab commits the pending edit, so the cell is marked, holds "5", and nothing is left pending.
    w.key(Qt::Key_Tab);
    QVERIFY(w.grid.isEdited(3, 2));
    QCOMPARE(w.view.pendingEdit(), QPoint(-1, -1));
    QCOMPARE(w.grid.cell(3, 2), QStringLiteral("5"));
}

void TestGoodsTab::closingTheUktZedListIsNoEntry()
{
    Window w;
    w.tab.setUktZedCodes({u"2203"_s, u"0406"_s});
    w.grid.setRowTexts(1, {u"1"_s, u"keep"_s});
    QComboBox *editor = part<QComboBox>(&w.tab, "ComboBox1");
    w.click(1, 1);
    QVERIFY(editor->isVisible());
    editor->setEditText(QStringLiteral("777"));
    // The log size is taken before the popup, so any refusal logged on closing would show as
    // growth.
    const qsizetype logged = w.run.log.lines().size();
    editor->showPopup();
    editor->hidePopup();
    // What a closing drop-down gives back to the editor on a desktop (the
    // offscreen platform keeps no popup focus of its own).
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(editor, &back);
    QCOMPARE(w.run.log.lines().size(), logged);
    QCOMPARE(w.grid.cell(1, 1), QStringLiteral("keep"));
    // Nor does the editor's next real entry give the typed code to the cell it left.
    w.click(1, 2);
    QVERIFY(editor->isVisible());
    // Clicking another cell adds exactly one log line, and row 1 still keeps "keep".
    QCOMPARE(w.run.log.lines().size(), logged + 1);
    QCOMPARE(w.grid.cell(1, 1), QStringLiteral("keep"));
}

// Outside the name column the grid's clipboard commands run (the editor's text
// taken first); in the name column the keys work on the editor's text.
void TestGoodsTab::clipboardKeysInACellEditor()
{
    Window w;
    w.grid.setRowTexts(1, {u"1"_s, u""_s, u"Хліб"_s});
    w.click(3, 2);
    w.type(QStringLiteral("7"));
    // Ctrl+C in the price editor copies the typed "7" as a one-cell clipboard, so the editor's
    // text is taken before the copy.
    w.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("7\r\n"));

    w.click(5, 3);
    w.type(QStringLiteral("1"));
    QApplication::clipboard()->setText(QStringLiteral("x\ty\r\n"));
    // The paste at grid row 3, column 5 fills columns 5–6 from the clipboard's single line.
    w.key(Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(w.grid.rowTexts(3).mid(5, 2), QStringList({u"x"_s, u"y"_s}));

    // Ctrl+X in column 4 asks whether to clear the whole grid; the queued refusal keeps row 1's
    // code "1".
    w.prompts.confirmAnswers.enqueue(false);
    w.click(4, 3);
    w.type(QStringLiteral("2"));
    w.key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.prompts.prompts.size(), 1); // the whole grid would go: asked, and refused
    QCOMPARE(w.grid.cell(0, 1), QStringLiteral("1"));

    // In the name column, Ctrl+A and Ctrl+X cut the editor's text "а" to the clipboard without
    // asking anything.
    w.click(2, 1);
    w.type(QStringLiteral("а"));
    w.key(Qt::Key_A, Qt::ControlModifier);
    w.key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("а"));
    QCOMPARE(w.prompts.prompts.size(), 1);
    QCOMPARE(w.grid.cell(0, 1), QStringLiteral("1"));
}

void TestGoodsTab::counterAfterAFileLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A title line and three goods, separated by semicolons with CRLF line ends, so the counter
    // must show 3.
    file.write("code;u;name\r\n1;;a\r\n2;;b\r\n3;;c\r\n");
    file.close();
    Window w;
    w.prompts.fileAnswers.enqueue(path);
    w.tab.openCsv();
    QCOMPARE(w.prompts.lastMessage(), QStringLiteral("Успешно: Данные считаны"));
    QCOMPARE(part<QLabel>(&w.tab, "Label2")->text(), QStringLiteral("3"));
}

// A read that fails leaves the user's goods in the grid, and the counter says
// how many they are (not the "0" the read began with).
void TestGoodsTab::counterAfterAFailedRead_data()
{
    QTest::addColumn<QStringList>("options"); // empty: no register at the address
    QTest::newRow("no register") << QStringList();
    QTest::newRow("broken goods answer") << QStringList{u"--garbage"_s, u"/cgi/tbl/PLU"_s};
    QTest::newRow("goods refused") << QStringList{u"--fail"_s, u"/cgi/tbl/PLU=500"_s};
}

void TestGoodsTab::counterAfterAFailedRead()
{
    QFETCH(QStringList, options);
    SimulatedRegister sim;
    QVERIFY2(sim.start(options), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, options.isEmpty() ? u"127.0.0.1:1"_s : sim.address(), sim.password()};
    // The user's 300 goods must outlast the failed read.
    for (int r = 1; r <= 300; ++r)
        w.grid.setRowTexts(r, {QString::number(r), u""_s, u"x"_s});
    QVERIFY(w.command("считать"));
    QCOMPARE(w.prompts.messages().last().caption, QStringLiteral("Ошибка"));
    // goodsEnd 301 is the row just past the user's 300 goods.
    QCOMPARE(w.grid.goodsEnd(), 301);
    QCOMPARE(part<QLabel>(&w.tab, "Label2")->text(), QStringLiteral("300"));
}

// Whenever the write shows "записано n из M", the counter shows n: it never
// runs ahead to rows still on their way.
void TestGoodsTab::counterKeepsStepWithTheWrite()
{
    SimulatedRegister sim;
    // 30 goods go in batches of 10, with each answer delayed by 100 ms, giving the 5 ms watch many
    // looks per batch.
    QVERIFY2(sim.start({u"--delay-ms"_s, u"100"_s}), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, sim.address(), sim.password()};
    w.fillGoods(30);
    part<QLineEdit>(&w.tab, "EditPLU")->setText(QStringLiteral("10"));
    // The window looked at every 5 ms while each batch waits 100 ms for its answer.
    QTimer watch;
    QLabel *counter = part<QLabel>(&w.tab, "Label2");
    QString shown;
    QStringList counted; // "counter/n" at each look
    connect(&w.commands, &Worker::progressChanged, this, [&](const QString &text) { shown = text; });
    // At each tick, a progress text such as "записано 10 из 30" yields "counter/10", and the two
    // sides must match at every look.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (shown.startsWith(QStringLiteral("записано ")))
            counted << counter->text() + QLatin1Char('/') + shown.section(QLatin1Char(' '), 1, 1);
    });
    watch.start(5);
    QVERIFY(w.command("Записать"));
    watch.stop();
    QVERIFY(!counted.isEmpty());
    for (const QString &pair : counted)
        QCOMPARE(pair.section(QLatin1Char('/'), 0, 0), pair.section(QLatin1Char('/'), 1, 1));
    // After the last batch the counter shows all 30 goods.
    QCOMPARE(counter->text(), QStringLiteral("30"));
}

// A write with no goods in the grid shows no "записано 0 из 0" over its
// closing message.
void TestGoodsTab::emptyTableWriteShowsNoProgress()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Window w;
    w.active = RegisterTarget{u"SM4101000001"_s, sim.address(), sim.password()};
    QStringList shown;
    connect(&w.commands, &Worker::progressChanged, this, [&](const QString &text) { shown << text; });
    QVERIFY(w.command("Записать"));
    QVERIFY2(w.prompts.lastMessage().startsWith(QStringLiteral("РРО «ОРНЕТА»: Записано по № ")),
             qPrintable(w.prompts.lastMessage()));
    // The empty texts are dropped, so no "записано …" text may remain.
    shown.removeAll(QString());
    QCOMPARE(shown, QStringList());
}

// The window's file and edit menus hold the goods grid's entries.
void TestGoodsTab::windowMenusReachTheTab()
{
    RunState run;
    // A full MainWindow with no database opened still enables all seven file and edit entries.
    MainWindow form(run.context(), run.start);
    for (const char *name : {"X2", "C1", "X3", "C2", "menuCopy", "menuPaste", "menuClearAll"})
        QVERIFY2(part<QAction>(&form, name)->isEnabled(), name);
    GoodsGridView *view = part<GoodsGridView>(&form, "StringGrid1");
    // The current cell is column 0, grid row 1, so pasting "7\t\r\n" puts "7" into that cell.
    view->setCurrentCell(0, 1);
    QApplication::clipboard()->setText(QStringLiteral("7\t\r\n"));
    part<QAction>(&form, "menuPaste")->trigger();
    QCOMPARE(view->goods().cell(0, 1), QStringLiteral("7"));
}

QTEST_MAIN(TestGoodsTab)
#include "tst_goodstab.moc"

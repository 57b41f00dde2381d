/*
 * Tests GoodsGrid, a table model that keeps its column titles in row 0 and shows only the goods
 * rows below it, and GoodsClipboard, which copies a rectangle as tab-separated text with CR LF
 * line ends and pastes text back in two ways. Cell access takes the column first, then the row;
 * reading outside the grid gives an empty string and writing outside is dropped. The tests check
 * the starting shape, model signals through QAbstractItemModelTester, resizing, edited marks that
 * move and clear with their rows, and how each paste treats line ends.
 */
#include "goods/GoodsClipboard.h"
#include "goods/GoodsGrid.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;

class TestGoodsGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startShape();
    void modelConsistency();
    void countsDropAndAddCells();
    void rowsMoveWithMarks();
    void clearGoodsKeepsTitlesAndCounts();
    void copySelection();
    void paste_data();
    void paste();
    void pasteOutsideIsDropped();
};

void TestGoodsGrid::startShape()
{
    GoodsGrid grid;
    QCOMPARE(grid.rows(), 10000);
    QCOMPARE(grid.columns(), 10);
    QCOMPARE(grid.rowTexts(0), GoodsGrid::titles());
    QCOMPARE(grid.headerData(2, Qt::Horizontal).toString(), QStringLiteral("название"));
    // The model shows grid rows 1 to 9999, so its rowCount is one less than rows() and model row r
    // is grid row r + 1; with no goods filled in, goodsEnd is 1.
    QCOMPARE(grid.rowCount(), 9999);
    QCOMPARE(grid.goodsEnd(), 1);
    QCOMPARE(grid.cell(10, 1), QString());
    QCOMPARE(grid.cell(0, 10000), QString());
}

void TestGoodsGrid::modelConsistency()
{
    GoodsGrid grid;
    // The tester watches every signal the grid emits during the changes below and fails the test
    // on an inconsistent one.
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setRowBlock(1, {{QStringLiteral("1"), QStringLiteral("2")}});
    grid.setRows(3);
    // Writing 20 lines from row 1 grows the grid to 21 rows.
    grid.setRowBlock(1, QList<QStringList>(20, {QStringLiteral("7")}));
    QCOMPARE(grid.rows(), 21);
    grid.setColumns(9);
    grid.setColumns(12);
    grid.setEdited(0, 3, true);
    // Grid cell (0,3) is model index (2,0), because model rows start at grid row 1.
    QCOMPARE(grid.data(grid.index(2, 0), GoodsGrid::EditedRole).toBool(), true);
    QCOMPARE(grid.data(grid.index(2, 1), GoodsGrid::EditedRole).toBool(), false);
    // setData on model index (4,3) writes grid column 3 of row 5, keeping the text as typed, comma
    // included.
    QVERIFY(grid.setData(grid.index(4, 3), QStringLiteral("12,5")));
    QCOMPARE(grid.cell(3, 5), QStringLiteral("12,5"));
}

void TestGoodsGrid::countsDropAndAddCells()
{
    GoodsGrid grid;
    grid.setCell(9, 5, QStringLiteral("482"));
    grid.setCell(0, 7, QStringLiteral("7"));
    // Shrinking to 9 columns and 6 rows discards column 9 and row 7, so growing back gives empty
    // cells instead of the old values.
    grid.setColumns(9);
    grid.setRows(6);
    grid.setColumns(10);
    grid.setRows(8);
    QCOMPARE(grid.cell(9, 5), QString());
    QCOMPARE(grid.cell(0, 7), QString());
    grid.setCell(0, 8, QStringLiteral("x")); // outside: dropped
    QCOMPARE(grid.rows(), 8);
}

void TestGoodsGrid::rowsMoveWithMarks()
{
    GoodsGrid grid;
    grid.setRowTexts(1, {QStringLiteral("1"), QStringLiteral("a")});
    grid.setRowTexts(2, {QStringLiteral("2"), QStringLiteral("b")});
    grid.setEdited(1, 1, true);
    // swapRows carries edited marks with the texts, copyRow copies the mark as well, and clearRow
    // clears both text and mark.
    grid.swapRows(1, 2);
    QCOMPARE(grid.cell(1, 2), QStringLiteral("a"));
    QVERIFY(grid.isEdited(1, 2));
    QVERIFY(!grid.isEdited(1, 1));
    grid.copyRow(2, 5);
    QVERIFY(grid.isEdited(1, 5));
    grid.clearRow(5);
    QVERIFY(!grid.isEdited(1, 5));
    QCOMPARE(grid.cell(0, 5), QString());
}

void TestGoodsGrid::clearGoodsKeepsTitlesAndCounts()
{
    GoodsGrid grid;
    grid.setRows(300);
    grid.setRowTexts(299, {QStringLiteral("5")});
    grid.setEdited(0, 299, true);
    // clearGoods empties every goods row and mark but keeps the row count and the titles in row 0.
    grid.clearGoods();
    QCOMPARE(grid.rows(), 300);
    QCOMPARE(grid.rowTexts(0), GoodsGrid::titles());
    QCOMPARE(grid.cell(0, 299), QString());
    QVERIFY(!grid.isEdited(0, 299));
}

void TestGoodsGrid::copySelection()
{
    GoodsGrid grid;
    grid.setRowTexts(1, {QStringLiteral("1"), QStringLiteral("u1"), QStringLiteral("n1")});
    grid.setRowTexts(2, {QStringLiteral("2"), QStringLiteral("u2"), QStringLiteral("n2")});
    // The QRect from (0,1) to (2,2) covers columns 0 to 2 of rows 1 and 2; cells are joined by
    // tabs and each row ends in CR LF.
    const QString text = GoodsClipboard::CopyByf(grid, QRect(QPoint(0, 1), QPoint(2, 2)));
    QCOMPARE(text, QStringLiteral("1\tu1\tn1\r\n2\tu2\tn2\r\n"));

    // Both pastes put the text's top-left cell at the given column and row, so copying a rectangle
    // of the same size back gives the same text.
    GoodsClipboard::PasteCells(grid, text, 3, 300);
    QCOMPARE(GoodsClipboard::CopyByf(grid, QRect(QPoint(3, 300), QPoint(5, 301))), text);
    GoodsClipboard::pasteByf(grid, text, 5, 400);
    QCOMPARE(GoodsClipboard::CopyByf(grid, QRect(QPoint(5, 400), QPoint(7, 401))), text);
}

void TestGoodsGrid::paste_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("row1"); // columns 1..3 of row 1 after pasting at (1, 1)
    QTest::addColumn<QStringList>("row2");

    // With LF-only text, PasteCells still splits the lines but loses each line's last field, while
    // pasteByf writes nothing.
    const QString lfOnly = QStringLiteral("a\tb\tc\nd\te\tf\n");
    QTest::newRow("key, LF only: last field of each line lost")
        << false << lfOnly << QStringList{u"a"_s, u"b"_s, u""_s} << QStringList{u"d"_s, u"e"_s, u""_s};
    QTest::newRow("menu, LF only: nothing")
        << true << lfOnly << QStringList{u""_s, u""_s, u""_s} << QStringList{u""_s, u""_s, u""_s};
    // Without a final line end, PasteCells keeps only the first field of the last line, and
    // pasteByf drops that line entirely.
    QTest::newRow("key, last line without end")
        << false << QStringLiteral("a\tb\r\nc\td") << QStringList{u"a"_s, u"b"_s, u""_s}
        << QStringList{u"c"_s, u""_s, u""_s};
    QTest::newRow("menu, last line without end")
        << true << QStringLiteral("a\tb\r\nc\td") << QStringList{u"a"_s, u"b"_s, u""_s}
        << QStringList{u""_s, u""_s, u""_s};
    // pasteByf treats a lone CR as a line end.
    QTest::newRow("menu, CR only") << true << QStringLiteral("a\tb\rc\r") << QStringList{u"a"_s, u"b"_s, u""_s}
                                   << QStringList{u"c"_s, u""_s, u""_s};
    // PasteCells does not split on a lone CR, so the CR stays inside the first cell's text.
    QTest::newRow("key, CR only stays on its row")
        << false << QStringLiteral("a\rb\t") << QStringList{u"a\rb"_s, u""_s, u""_s}
        << QStringList{u""_s, u""_s, u""_s};
}

void TestGoodsGrid::paste()
{
    QFETCH(bool, menu);
    QFETCH(QString, text);
    QFETCH(QStringList, row1);
    QFETCH(QStringList, row2);
    GoodsGrid grid;
    // menu selects pasteByf, the menu paste, and otherwise PasteCells, the key paste.
    if (menu)
        GoodsClipboard::pasteByf(grid, text, 1, 1);
    else
        GoodsClipboard::PasteCells(grid, text, 1, 1);
    QCOMPARE(grid.rowTexts(1).mid(1, 3), row1);
    QCOMPARE(grid.rowTexts(2).mid(1, 3), row2);
    // Every pasted cell is marked as edited, and no other.
    for (int row : {1, 2})
        for (int column = 0; column <= 4; ++column)
            QCOMPARE(grid.isEdited(column, row), !grid.cell(column, row).isEmpty());
}

void TestGoodsGrid::pasteOutsideIsDropped()
{
    GoodsGrid grid;
    grid.setRows(3);
    const QString text = QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n");
    // Only columns 8 and 9 fit, and rows past the grid's three are dropped; PasteCells puts a and
    // b in row 2, then pasteByf at row 1 writes d and e over them, which is why column 9 of row 2
    // reads e.
    GoodsClipboard::PasteCells(grid, text, 8, 2);
    GoodsClipboard::pasteByf(grid, text, 8, 1);
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cell(8, 1), QStringLiteral("a"));
    QCOMPARE(grid.cell(9, 2), QStringLiteral("e"));
}

QTEST_GUILESS_MAIN(TestGoodsGrid)
#include "tst_goodsgrid.moc"

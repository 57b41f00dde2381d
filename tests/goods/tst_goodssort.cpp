/*
 * Checks the goods grid sorting and UktZed filling. sortByCode orders rows by numeric code and
 * stops at the first empty code. It then trims the grid to the goods plus the title row and one
 * blank row. It must place equal codes exactly where an N by N exchange pass puts them, and edit
 * marks must travel with their rows. ShellSortC sorts one column over a chosen row range only, and
 * UktZedFill sets the UktZed cell from fragments of the name.
 */
#include "core/Formats.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsSort.h"
#include "goods/UktZedFill.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Codes are written from row 1 down. The "row N" text in column 2 lets tests tell apart rows with
// equal codes.
void fillCodes(GoodsGrid &grid, const QStringList &codes)
{
    for (int i = 0; i < codes.size(); ++i)
        grid.setRowTexts(i + 1, {codes[i], QString(), QStringLiteral("row %1").arg(i + 1)});
}
// Both ends are inclusive, so a range whose last is below its first gives an empty list.
QStringList column(const GoodsGrid &grid, int c, int first, int last)
{
    QStringList out;
    for (int r = first; r <= last; ++r)
        out.append(grid.cell(c, r));
    return out;
}
} // namespace

class TestGoodsSort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Formats::applyRunningFormats(); }
    void sortByCode_data();
    void sortByCode();
    void equalCodesLandAsTheExchangePassLeftThem();
    void marksMoveWithRows();
    void shellSortRange_data();
    void shellSortRange();
    void uktZedFill();
};

void TestGoodsSort::sortByCode_data()
{
    QTest::addColumn<QStringList>("codes"); // "" ends the goods
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<int>("rows");
    QTest::newRow("numeric not text") << QStringList{u"10"_s, u"9"_s, u"100"_s}
                                      << QStringList{u"9"_s, u"10"_s, u"100"_s} << 5;
    // A code that doesn't read as a number counts as 0, so "A7" sorts before 1.
    QTest::newRow("letters count as 0") << QStringList{u"5"_s, u"1"_s, u"A7"_s} << QStringList{u"A7"_s, u"1"_s, u"5"_s}
                                        << 5;
    // Rows after the first empty code are neither sorted nor kept: 9 and 8 vanish, leaving 3 goods
    // + 2 = 5 rows.
    QTest::newRow("gap cuts the grid") << QStringList{u"3"_s, u"1"_s, u"2"_s, u""_s, u"9"_s, u"8"_s}
                                       << QStringList{u"1"_s, u"2"_s, u"3"_s} << 5;
    QTest::newRow("empty grid") << QStringList{} << QStringList{} << 2;
}

void TestGoodsSort::sortByCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, sorted);
    QFETCH(int, rows);
    GoodsGrid grid;
    fillCodes(grid, codes);
    // The row right after the goods gets junk in column 1, to prove the sort blanks every cell of
    // the row that follows the goods.
    const qsizetype end = codes.contains(QString()) ? codes.indexOf(QString()) : codes.size();
    grid.setRowTexts(int(end) + 1, {QString(), QStringLiteral("junk")});
    GoodsSort::sortByCode(grid);
    QCOMPARE(grid.rows(), rows);
    QCOMPARE(column(grid, 0, 1, grid.rows() - 2), sorted);
    QCOMPARE(grid.rowTexts(grid.rows() - 1), QStringList(10, QString()));
    QCOMPARE(grid.rowTexts(0), GoodsGrid::titles());
}

// The program's first sort was a pass of N x N exchanges; files and habits rely
// on where it puts rows with equal codes, so the fast sort must agree with it.
void TestGoodsSort::equalCodesLandAsTheExchangePassLeftThem()
{
    // A fixed seed keeps the rounds repeatable. Codes 0 to 5 spread over up to 39 rows force many
    // ties.
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        const int n = int(random.bounded(1, 40));
        QStringList codes;
        for (int i = 0; i < n; ++i)
            codes.append(QString::number(random.bounded(0, 6)));
        GoodsGrid grid;
        fillCodes(grid, codes);

        QList<QStringList> expected;
        for (int r = 1; r <= n; ++r)
            expected.append(grid.rowTexts(r));
        // For each i, any j whose code is greater than row i's is swapped with it. The pass ends
        // in ascending order but puts ties in its own order, which comparing whole rows, names
        // included, then checks.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (expected[j][0].toInt() > expected[i][0].toInt())
                    std::swap(expected[i], expected[j]);

        GoodsSort::sortByCode(grid);
        for (int r = 1; r <= n; ++r)
            QCOMPARE(grid.rowTexts(r), expected[r - 1]);
    }
}

void TestGoodsSort::marksMoveWithRows()
{
    GoodsGrid grid;
    fillCodes(grid, {QStringLiteral("2"), QStringLiteral("1")});
    // Marks column 2 of row 1, which holds code 2. After sorting, that row becomes row 2.
    grid.setEdited(2, 1, true);
    GoodsSort::sortByCode(grid);
    QVERIFY(grid.isEdited(2, 2));
    QVERIFY(!grid.isEdited(2, 1));
}

void TestGoodsSort::shellSortRange_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("rows 1 to 300") << 300 << 1 << 300;
    QTest::newRow("rows 1 to 2") << 300 << 1 << 2;
    QTest::newRow("inner range") << 50 << 10 << 20;
}

void TestGoodsSort::shellSortRange()
{
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, last);
    GoodsGrid grid;
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes.append(QString::number((i * 7919) % 1000) + QStringLiteral(".5"));
    fillCodes(grid, codes);
    GoodsSort::ShellSortC(grid, 0, first, last);
    for (int r = first; r < last; ++r)
        QVERIFY(grid.cell(0, r).toDouble() <= grid.cell(0, r + 1).toDouble());
    // Rows before first and after last must keep their original codes. The range itself must hold
    // the same codes, only reordered.
    QCOMPARE(column(grid, 0, 1, first - 1), codes.mid(0, first - 1));
    QCOMPARE(column(grid, 0, last + 1, count), codes.mid(last));
    QStringList inRange = column(grid, 0, first, last);
    QStringList original = codes.mid(first - 1, last - first + 1);
    inRange.sort();
    original.sort();
    QCOMPARE(inRange, original);
}

void TestGoodsSort::uktZedFill()
{
    GoodsGrid grid;
    grid.setRowTexts(1, {QStringLiteral("1"), QStringLiteral("old"), QStringLiteral("ПИВО світле")});
    grid.setRowTexts(2, {QStringLiteral("2"), QStringLiteral("keep"), QStringLiteral("хліб")});
    grid.setRowTexts(3, {QStringLiteral("3"), QString(), QStringLiteral("пиво темне")});
    grid.setRowTexts(5, {QStringLiteral("5"), QString(), QStringLiteral("ПИВО після кінця")});
    // The record with an empty key changes no row, as rows 2 and 3 show.
    UktZedFill::fill(grid, {{QStringLiteral("ПИВО"), QStringLiteral("2203")},
                             {QString(), QStringLiteral("9999")},
                             {QStringLiteral("світле"), QStringLiteral("2204")}});
    QCOMPARE(grid.cell(1, 1), QStringLiteral("2204")); // the later record wins
    QCOMPARE(grid.cell(1, 2), QStringLiteral("keep"));
    QCOMPARE(grid.cell(1, 3), QString()); // case-sensitive
    QCOMPARE(grid.cell(1, 5), QString()); // past the first empty code
}

QTEST_GUILESS_MAIN(TestGoodsSort)
#include "tst_goodssort.moc"

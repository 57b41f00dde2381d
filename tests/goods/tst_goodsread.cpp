/*
 * Runs GoodsRead::run against a SimulatedRegister whose command-line switches choose the goods it
 * serves, or make one request fail or answer with garbage. Each test starts the simulator, builds
 * a GoodsRun that records prompts, log lines and counter values, seeds a GoodsGrid, runs the read,
 * then checks the grid against what was shown and logged. A successful read replaces, sorts and
 * resizes the grid. A failed or unreadable answer leaves the seeded rows and the row count as they
 * were.
 */
#include "GoodsRun.h"
#include "core/AppError.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestGoodsRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readFillsAndSorts_data();
    void readFillsAndSorts();
    void mappedRowsLandInTheirRows();
    void goodsRequestFails();
    void modelAnswerUnreadable();
    void goodsAnswerRefused_data();
    void goodsAnswerRefused();
    void moreGoodsThanRows();
};

void TestGoodsRead::readFillsAndSorts_data()
{
    QTest::addColumn<int>("goods");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("columns");
    // The column count follows the model the register reports. The 0-goods row checks that an
    // empty table still gets the title row and one blank row.
    QTest::newRow("40 goods, MG-07.03") << 40 << "MG-07.03" << 10;
    QTest::newRow("40 goods, BEP:V.480.01") << 40 << "BEP:V.480.01" << 9;
    QTest::newRow("empty table") << 0 << "MG-02" << 10;
}

void TestGoodsRead::readFillsAndSorts()
{
    QFETCH(int, goods);
    QFETCH(QString, model);
    QFETCH(int, columns);
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--sample-goods"_s, QString::number(goods), u"--model"_s, model}),
             qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    // A cell far below the goods shows that the read drops old content: afterwards the grid has
    // exactly goods + 2 rows, so row 5000 is gone.
    grid.setRowTexts(5000, {u"x"_s, u"y"_s});
    const GoodsRead::Outcome outcome = GoodsRead::run(run.context, targetOf(sim), grid, run.progress);

    QVERIFY(outcome.replaced);
    QCOMPARE(run.prompts.lastMessage(), QStringLiteral("РРО «ОРНЕТА»: завершено"));
    QVERIFY(!grid.isModified()); // the grid holds what the register holds
    QCOMPARE(outcome.model, model);
    QCOMPARE(grid.columns(), columns);
    // The title row plus one empty row after the goods: 40 goods give 42 rows, and 0 goods give 2.
    QCOMPARE(grid.rows(), goods + 2);
    QCOMPARE(grid.rowTexts(0), GoodsGrid::titles().mid(0, columns));
    for (int r = 1; r <= goods; ++r)
        QCOMPARE(grid.cell(0, r), QString::number(r));
    QCOMPARE(grid.cell(0, goods + 1), QString());
    QCOMPARE(run.counter.first(), QStringLiteral("Чтение"));
    QCOMPARE(run.counter.last(), QString::number(goods));
    // Only the log from the reading marker on is compared, so earlier connection lines don't
    // matter, and nothing may follow the closing JSON line.
    const QStringList tail = run.log.lines().mid(run.log.lines().indexOf(u"чтение кодов из РРО"_s));
    QCOMPARE(tail, QStringList({u"чтение кодов из РРО"_s, u"Get запрос /cgi/tbl/PLU"_s, u"JSON stop"_s}));
}

void TestGoodsRead::mappedRowsLandInTheirRows()
{
    QTemporaryDir dir;
    // Codes arrive as 12, 3, 7 and must land sorted in rows 1 to 3. Code 12 has both a name prefix
    // and an UktZed key. Code 3 has neither, and no barcode. Code 7 has the key and the barcode as
    // strings.
    const QString json = QStringLiteral(
        "[{\"Code\":12,\"Name\":\"2203#  Пиво \\\"Світле\\\"\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
        "\"Qty\":1.000,\"Flg\":0,\"BarCode\":4820000000017,\"UktZed\":9999},"
        "{\"Code\":3,\"Name\":\"Хліб\",\"Price\":9.00,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":0.500,\"Flg\":128},"
        "{\"Code\":7,\"Name\":\"Сир\",\"Price\":100,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":2,\"Flg\":0,"
        "\"UktZed\":\"0406\",\"BarCode\":\"4820000000024\"}]");
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--goods"_s, goodsFile(dir, json)}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress);
    QCOMPARE(grid.rows(), 5);
    // With no UktZed the second cell is a single space, while a missing barcode stays empty.
    // Numbers keep their written text, such as 9.00 and 0.500.
    QCOMPARE(grid.rowTexts(1),
             QStringList({u"3"_s, u" "_s, u"Хліб"_s, u"9.00"_s, u"1"_s, u"2"_s, u"3"_s, u"0.500"_s, u"128"_s, u""_s}));
    QCOMPARE(grid.rowTexts(2), QStringList({u"7"_s, u"0406"_s, u"Сир"_s, u"100"_s, u"1"_s, u"2"_s, u"3"_s, u"2"_s,
                                            u"0"_s, u"4820000000024"_s}));
    // The prefix before '#' becomes the UktZed cell even though the object also carries UktZed
    // 9999, and the spaces after '#' are dropped from the name.
    QCOMPARE(grid.rowTexts(3), QStringList({u"12"_s, u"2203"_s, u"Пиво \"Світле\""_s, u"12.50"_s, u"1"_s, u"2"_s,
                                            u"3"_s, u"1.000"_s, u"0"_s, u"4820000000017"_s}));
}

void TestGoodsRead::goodsRequestFails()
{
    SimulatedRegister sim;
    // The switch makes the goods request answer with status 500, so no goods reach the grid.
    QVERIFY2(sim.start({u"--sample-goods"_s, u"5"_s, u"--fail"_s, u"/cgi/tbl/PLU=500"_s}),
             qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, {u"1"_s, u"2"_s});
    QVERIFY(!GoodsRead::run(run.context, targetOf(sim), grid, run.progress).replaced);
    QCOMPARE(run.prompts.lastMessage().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Ошибка: Нет связи с РРО. Проверте настройки"));
    QVERIFY(run.logHas(u"Нет связи с РРО"_s));
    QCOMPARE(grid.rows(), 10000); // as it was, not sorted
    QCOMPARE(grid.rowTexts(1).mid(0, 2), QStringList({u"1"_s, u"2"_s}));
    // The counter still gets a final value of 0 when nothing was read.
    QCOMPARE(run.counter.last(), QStringLiteral("0"));
}

void TestGoodsRead::modelAnswerUnreadable()
{
    SimulatedRegister sim;
    // Garbage in the model answer is not reported through prompts. Instead run throws AppError to
    // its caller, and the grid is left untouched.
    QVERIFY2(sim.start({u"--sample-goods"_s, u"5"_s, u"--garbage"_s, u"/cgi/dev_info"_s}),
             qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, {u"1"_s, u"2"_s});
    QVERIFY_THROWS_EXCEPTION(AppError, GoodsRead::run(run.context, targetOf(sim), grid, run.progress));
    QCOMPARE(grid.rowTexts(1).mid(0, 2), QStringList({u"1"_s, u"2"_s}));
    QVERIFY(run.prompts.messages().isEmpty());
}

void TestGoodsRead::goodsAnswerRefused_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::newRow("not an array") << QStringList({u"--sample-goods"_s, u"5"_s, u"--garbage"_s, u"/cgi/tbl/PLU"_s});
    // One more goods than the grid's rows below the titles.
    QTest::newRow("more goods than the grid holds")
        << QStringList({u"--sample-goods"_s, QString::number(GridLimits::MaxRows)});
}

void TestGoodsRead::goodsAnswerRefused()
{
    QFETCH(QStringList, simulator);
    SimulatedRegister sim;
    QVERIFY2(sim.start(simulator), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, {u"1"_s, u"2"_s});
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress);
    // Exactly one message appears, and it names the goods request path. The closing JSON log line
    // never appears, because the answer was refused before use.
    QCOMPARE(run.prompts.messages().size(), 1);
    QVERIFY(run.prompts.lastMessage().startsWith(
        QStringLiteral("Ошибка: Ответ РРО не прочитан, таблица кодов не изменена\n/cgi/tbl/PLU: ")));
    // 10000 is the row count of a fresh GoodsGrid, which goodsRequestFails also relies on.
    QCOMPARE(grid.rows(), 10000);
    QCOMPARE(grid.rowTexts(1).mid(0, 2), QStringList({u"1"_s, u"2"_s}));
    QVERIFY(!run.logHas(u"JSON stop"_s));
}

void TestGoodsRead::moreGoodsThanRows()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--sample-goods"_s, u"1200"_s}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    // A grid smaller than the goods grows to fit them: 1200 goods give 1200 + 2 = 1202 rows, with
    // code 1200 in row 1200.
    grid.setRows(10);
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress);
    QCOMPARE(grid.rows(), 1202);
    QCOMPARE(grid.cell(0, 1200), QStringLiteral("1200"));
}

QTEST_GUILESS_MAIN(TestGoodsRead)
#include "tst_goodsread.moc"

#include "GoodsRun.h"
#include "core/AppError.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"

#include <QTest>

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
    QVERIFY2(sim.start({"--sample-goods", QString::number(goods), "--model", model}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(5000, {"x", "y"});
    std::shared_ptr<BackgroundTask> task;
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress, task);

    QVERIFY(task);
    QCOMPARE(task->state(), BackgroundTask::Finished);
    QCOMPARE(run.prompts.lastMessage(), QStringLiteral("РРО «ОРНЕТА»: завершено"));
    QVERIFY(!grid.isModified()); // the grid holds what the register holds
    QCOMPARE(run.session.DeviceVersion, model);
    QCOMPARE(grid.columns(), columns);
    QCOMPARE(grid.rows(), goods + 2);
    QCOMPARE(grid.rowTexts(0), GoodsGrid::titles().mid(0, columns));
    for (int r = 1; r <= goods; ++r)
        QCOMPARE(grid.cell(0, r), QString::number(r));
    QCOMPARE(grid.cell(0, goods + 1), QString());
    QCOMPARE(run.counter.first(), QStringLiteral("Чтение"));
    QCOMPARE(run.counter.last(), QString::number(goods));
    const QStringList tail = run.log.lines().mid(run.log.lines().indexOf("чтение кодов из РРО"));
    QCOMPARE(tail, QStringList({"чтение кодов из РРО", "Get запрос /cgi/tbl/PLU", "JSON stop"}));
}

void TestGoodsRead::mappedRowsLandInTheirRows()
{
    QTemporaryDir dir;
    const QString json = QStringLiteral(
        "[{\"Code\":12,\"Name\":\"2203#  Пиво \\\"Світле\\\"\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
        "\"Qty\":1.000,\"Flg\":0,\"BarCode\":4820000000017,\"UktZed\":9999},"
        "{\"Code\":3,\"Name\":\"Хліб\",\"Price\":9.00,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":0.500,\"Flg\":128},"
        "{\"Code\":7,\"Name\":\"Сир\",\"Price\":100,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":2,\"Flg\":0,"
        "\"UktZed\":\"0406\",\"BarCode\":\"4820000000024\"}]");
    SimulatedRegister sim;
    QVERIFY2(sim.start({"--goods", goodsFile(dir, json)}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    std::shared_ptr<BackgroundTask> task;
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress, task);
    QCOMPARE(grid.rows(), 5);
    QCOMPARE(grid.rowTexts(1), QStringList({"3", " ", "Хліб", "9.00", "1", "2", "3", "0.500", "128", ""}));
    QCOMPARE(grid.rowTexts(2),
             QStringList({"7", "0406", "Сир", "100", "1", "2", "3", "2", "0", "4820000000024"}));
    QCOMPARE(grid.rowTexts(3), QStringList({"12", "2203", "Пиво \"Світле\"", "12.50", "1", "2", "3", "1.000", "0",
                                            "4820000000017"}));
}

void TestGoodsRead::goodsRequestFails()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({"--sample-goods", "5", "--fail", "/cgi/tbl/PLU=500"}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, {"1", "2"});
    std::shared_ptr<BackgroundTask> task;
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress, task);
    QVERIFY(!task);
    QCOMPARE(run.prompts.lastMessage().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Ошибка: Нет связи с РРО. Проверте настройки"));
    QVERIFY(run.logHas("Нет связи с РРО"));
    QCOMPARE(grid.rows(), 10000); // as it was, not sorted
    QCOMPARE(grid.rowTexts(1).mid(0, 2), QStringList({"1", "2"}));
    QCOMPARE(run.counter.last(), QStringLiteral("0"));
}

void TestGoodsRead::modelAnswerUnreadable()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({"--sample-goods", "5", "--garbage", "/cgi/dev_info"}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, {"1", "2"});
    std::shared_ptr<BackgroundTask> task;
    QVERIFY_THROWS_EXCEPTION(AppError, GoodsRead::run(run.context, targetOf(sim), grid, run.progress, task));
    QCOMPARE(grid.rowTexts(1).mid(0, 2), QStringList({"1", "2"}));
    QVERIFY(run.prompts.messages().isEmpty());
}

void TestGoodsRead::goodsAnswerRefused_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::newRow("not an array") << QStringList({"--sample-goods", "5", "--garbage", "/cgi/tbl/PLU"});
    // One more goods than the grid's rows below the titles.
    QTest::newRow("more goods than the grid holds")
        << QStringList({"--sample-goods", QString::number(GridLimits::MaxRows)});
}

void TestGoodsRead::goodsAnswerRefused()
{
    QFETCH(QStringList, simulator);
    SimulatedRegister sim;
    QVERIFY2(sim.start(simulator), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, {"1", "2"});
    std::shared_ptr<BackgroundTask> task;
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress, task);
    QCOMPARE(run.prompts.messages().size(), 1);
    QVERIFY(run.prompts.lastMessage().startsWith(
        QStringLiteral("Ошибка: Ответ РРО не прочитан, таблица кодов не изменена\n/cgi/tbl/PLU: ")));
    QCOMPARE(grid.rows(), 10000);
    QCOMPARE(grid.rowTexts(1).mid(0, 2), QStringList({"1", "2"}));
    QVERIFY(!run.logHas("JSON stop"));
}

void TestGoodsRead::moreGoodsThanRows()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({"--sample-goods", "1200"}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRows(10);
    std::shared_ptr<BackgroundTask> task;
    GoodsRead::run(run.context, targetOf(sim), grid, run.progress, task);
    QCOMPARE(grid.rows(), 1202);
    QCOMPARE(grid.cell(0, 1200), QStringLiteral("1200"));
}

QTEST_GUILESS_MAIN(TestGoodsRead)
#include "tst_goodsread.moc"

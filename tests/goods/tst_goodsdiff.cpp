#include "DescribedDifferences.h"
#include "GoodsRun.h"
#include "core/Json.h"
#include "db/repositories/WriteHistoryRepository.h"
#include "goods/GoodsCsvCommands.h"
#include "goods/GoodsDiff.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsWorkbookCommands.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// Goods as registers hold them: with and without their own UKT ZED key, a code
// in front of the name, barcodes and none, prices with trailing zeros, a quote.
const QString Goods = QStringLiteral(
    "[{\"Code\":1,\"Name\":\"Хліб; \\\"Зоря\\\"\",\"Price\":9.00,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":0.500,"
    "\"Flg\":0,\"BarCode\":\"\",\"UktZed\":\"\"},"
    "{\"Code\":5,\"Name\":\"Сир\",\"Price\":100,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":2,\"Flg\":128,"
    "\"BarCode\":4820000000017,\"UktZed\":406},"
    "{\"Code\":7,\"Name\":\"2203# Пиво світле\",\"Price\":45.10,\"Dep\":2,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":0},"
    "{\"Code\":8,\"Name\":\"Кава\",\"Price\":80.5,\"Dep\":2,\"Grp\":1,\"Tax\":1,\"Qty\":1.250,\"Flg\":0}]");

// The history's goods lines of a write: "code state field: old → new".
QStringList historyLines(Database &database, qint64 write)
{
    QStringList lines;
    for (const WriteHistoryLine &l : WriteHistoryRepository(database).lines(write))
        lines << u"%1 %2 %3: %4 → %5"_s.arg(l.code, l.state, l.field, l.oldValue, l.newValue);
    return lines;
}
} // namespace

// The simulated register holding Goods, and its goods read into a grid.
struct ReadGoods {
    QTemporaryDir dir;
    SimulatedRegister sim;
    GoodsRun run;
    GoodsGrid grid;

    // False when the register did not start (sim.errorString() tells why) or
    // the read did not give the four goods.
    bool start(const QString &model)
    {
        if (!sim.start({QStringLiteral("--model"), model, QStringLiteral("--goods"), goodsFile(dir, Goods)}))
            return false;
        GoodsRead::run(run.context, targetOf(sim), grid, run.progress);
        return grid.goodsEnd() == 5;
    }
    // The grid with one price changed (code 5), one goods added and the last
    // goods (code 8) gone, so that the register alone holds it.
    void edit(const QString &price)
    {
        grid.setCell(GoodsGrid::Price, 2, price);
        grid.setRowTexts(4, {QStringLiteral("20"), QString(), QStringLiteral("Масло"), QStringLiteral("61,20"),
                             QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                             QStringLiteral("0"), QString()});
    }
    bool compare(const GoodsGrid &table, GoodsCompare::Result *result)
    {
        return GoodsDiff::run(run.context, targetOf(sim), table, run.progress, result);
    }
};

class TestGoodsDiff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readTableComparesEqual_data();
    void readTableComparesEqual();
    void oneEditAndOneNewRow();
    void changedWriteSendsOnlyThose();
    void historyKeepsBothWrites();
    void fullWriteKeepsEveryGoodsSent();
    void unreadableRegisterTable();
};

// A table just read, or saved to a goods file and loaded again, is what the
// register holds, for both model families.
void TestGoodsDiff::readTableComparesEqual_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("file"); // empty: compared as read
    for (const QString &model : {u"MG-02"_s, u"BEP:V.480.01"_s, u"MG-07.04"_s})
        for (const QString &file : {QString(), u"goods.csv"_s, u"goods.xlsx"_s})
            QTest::addRow("%s %s", qPrintable(model), file.isEmpty() ? "as read" : qPrintable(file)) << model << file;
}

void TestGoodsDiff::readTableComparesEqual()
{
    QFETCH(QString, model);
    QFETCH(QString, file);
    ReadGoods f;
    QVERIFY2(f.start(model), qPrintable(f.sim.errorString()));
    GoodsGrid compared;
    const QString path = f.dir.filePath(file);
    if (file.isEmpty()) {
        for (int r = 0; r < f.grid.rows(); ++r)
            compared.setRowTexts(r, f.grid.rowTexts(r));
    } else if (file.endsWith(u".csv"_s)) {
        QVERIFY(GoodsCsvCommands::saveFile(f.run.context, f.grid, path));
        QVERIFY(GoodsCsvCommands::loadFile(f.run.context, compared, path));
    } else {
        QVERIFY(GoodsWorkbookCommands::saveFile(f.run.context, f.grid, path, u"PPO"_s));
        QVERIFY(GoodsWorkbookCommands::loadFile(f.run.context, compared, path));
    }
    f.sim.clearRequestLog();
    GoodsCompare::Result result;
    QVERIFY(f.compare(compared, &result));
    QCOMPARE(described(result), QStringList());
    QCOMPARE(result.summary(), QStringLiteral("новых: 0, изменённых: 0, без изменений: 4, только в РРО: 0"));
    QVERIFY(goodsWrites(f.sim).isEmpty());
}

void TestGoodsDiff::oneEditAndOneNewRow()
{
    ReadGoods f;
    QVERIFY2(f.start(u"MG-02"_s), qPrintable(f.sim.errorString()));
    f.edit(u"101,50"_s);
    const QList<QStringList> before = {f.grid.rowTexts(1), f.grid.rowTexts(2), f.grid.rowTexts(3), f.grid.rowTexts(4)};
    GoodsCompare::Result result;
    QVERIFY(f.compare(f.grid, &result));
    QCOMPARE(described(result), QStringList({u"5 цена: 100 → 101.50"_s, u"20 новый"_s, u"8 только в РРО"_s}));
    QCOMPARE(result.summary(), QStringLiteral("новых: 1, изменённых: 1, без изменений: 2, только в РРО: 1"));
    // Comparing changes nothing in the grid.
    QCOMPARE(QList<QStringList>({f.grid.rowTexts(1), f.grid.rowTexts(2), f.grid.rowTexts(3), f.grid.rowTexts(4)}),
             before);
}

// "Записать изменения": the new goods by plain POST and the changed one with
// PATCH, in one batch; the goods only on the register stays as it was.
void TestGoodsDiff::changedWriteSendsOnlyThose()
{
    ReadGoods f;
    QVERIFY2(f.start(u"MG-02"_s), qPrintable(f.sim.errorString()));
    f.edit(u"101,50"_s);
    f.sim.clearRequestLog();
    const QString report = f.run.write(targetOf(f.sim), f.grid, u"100"_s, true);
    QCOMPARE(report, QStringLiteral("Записано по № 20 ,Пропущено №\r\nбез изменений: 2\r\n"));
    QList<QByteArray> sent;
    for (const auto &[override, body] : goodsWrites(f.sim))
        sent << override << body;
    QCOMPARE(sent, QList<QByteArray>({"",
                                      "[{\"Code\":20,\"Name\":\"Масло\",\"Price\":61.20,\"Dep\":1,\"Grp\":1,\"Tax\":1,"
                                      "\"Qty\":1,\"Flg\":0,\"UktZed\":0}]",
                                      "  PATCH",
                                      "[{\"Code\":5,\"Name\":\"Сир\",\"Price\":101.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                                      "\"Qty\":2,\"Flg\":128,\"BarCode\":4820000000017,\"UktZed\":406}]"}));
    QVERIFY(f.run.logHas(u"загрузка 2"_s));
    QCOMPARE(f.run.written, QStringList({u"0/2"_s, u"2/2"_s}));

    // The register now holds the grid, and still its own goods 8.
    GoodsCompare::Result after;
    QVERIFY(f.compare(f.grid, &after));
    QCOMPARE(described(after), QStringList({u"8 только в РРО"_s}));
    GoodsGrid again;
    GoodsRead::run(f.run.context, targetOf(f.sim), again, f.run.progress);
    QCOMPARE(again.rowTexts(4).mid(0, 4), QStringList({u"8"_s, u" "_s, u"Кава"_s, u"80.5"_s}));

    // Nothing left to send: no request, the report says so.
    f.sim.clearRequestLog();
    QCOMPARE(f.run.write(targetOf(f.sim), f.grid, u"100"_s, true),
             QStringLiteral("Записано по № 0 ,Пропущено №\r\nбез изменений: 4\r\n"));
    QVERIFY(goodsWrites(f.sim).isEmpty());
}

void TestGoodsDiff::historyKeepsBothWrites()
{
    ReadGoods f;
    QVERIFY2(f.start(u"MG-07.04"_s), qPrintable(f.sim.errorString()));
    f.edit(u"101,50"_s);
    QVERIFY(!f.run.write(targetOf(f.sim), f.grid, u"100"_s, true).isEmpty());
    f.grid.setCell(GoodsGrid::Price, 2, u"99"_s);
    QVERIFY(!f.run.write(targetOf(f.sim), f.grid, u"100"_s, true).isEmpty());

    const QList<WriteHistoryEntry> writes = WriteHistoryRepository(f.run.database).writes(targetOf(f.sim).zn);
    QCOMPARE(writes.size(), 2);
    for (const WriteHistoryEntry &w : writes) {
        QCOMPARE(w.source, QStringLiteral("таблица"));
        QVERIFY(w.changedOnly);
        QVERIFY(qAbs(w.moment.secsTo(QDateTime::currentDateTime())) < 60);
    }
    QCOMPARE(writes.at(0).sent, 2);
    QCOMPARE(writes.at(0).unchanged, 2);
    QCOMPARE(historyLines(f.run.database, writes.at(0).id),
             QStringList({u"20 новый Name:  → Масло"_s, u"20 новый Price:  → 61.20"_s, u"20 новый Dep:  → 1"_s,
                          u"20 новый Grp:  → 1"_s, u"20 новый Tax:  → 1"_s, u"20 новый Qty:  → 1"_s,
                          u"20 новый Flg:  → 0"_s, u"5 изменён Price: 100 → 101.50"_s}));
    QCOMPARE(writes.at(1).sent, 1);
    QCOMPARE(historyLines(f.run.database, writes.at(1).id), QStringList({u"5 изменён Price: 101.50 → 99"_s}));
    QCOMPARE(WriteHistoryRepository(f.run.database).writes(u"other"_s).size(), 0);
}

// "Записать Коды" sends every goods and keeps them all, the unchanged ones as
// such; a goods the register refused is marked with the field it refused.
void TestGoodsDiff::fullWriteKeepsEveryGoodsSent()
{
    ReadGoods f;
    QVERIFY2(f.start(u"MG-07.04"_s), qPrintable(f.sim.errorString()));
    f.grid.setCell(GoodsGrid::Tax, 3, u"9"_s); // the register takes no tax group 9
    QCOMPARE(f.run.write(targetOf(f.sim), f.grid, u"2"_s),
             QStringLiteral("Записано по № 8 ,Пропущено №\r\n код № 7, ошибка  Tax\r\n"));
    const QList<WriteHistoryEntry> writes = WriteHistoryRepository(f.run.database).writes(targetOf(f.sim).zn);
    QCOMPARE(writes.size(), 1);
    QVERIFY(!writes.first().changedOnly);
    QCOMPARE(writes.first().sent, 4);
    QCOMPARE(writes.first().unchanged, 3);
    const QList<WriteHistoryLine> lines = WriteHistoryRepository(f.run.database).lines(writes.first().id);
    QCOMPARE(historyLines(f.run.database, writes.first().id),
             QStringList({u"1 без изменений :  → "_s, u"5 без изменений :  → "_s, u"7 изменён Tax: 1 → 9"_s,
                          u"8 без изменений :  → "_s}));
    QCOMPARE(lines.at(2).refused, QStringLiteral("Tax"));
    QCOMPARE(lines.at(2).name, QStringLiteral("Пиво світле"));
    QCOMPARE(lines.at(0).refused, QString());
}

void TestGoodsDiff::unreadableRegisterTable()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--garbage"_s, u"/cgi/tbl/PLU"_s}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, {u"5"_s, u""_s, u"Сир"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u""_s});
    GoodsCompare::Result result;
    QVERIFY(!GoodsDiff::run(run.context, targetOf(sim), grid, run.progress, &result));
    QVERIFY(run.prompts.lastMessage().startsWith(u"Ошибка: Таблица кодов РРО не прочитана\n/cgi/tbl/PLU: "_s));
    QCOMPARE(run.write(targetOf(sim), grid, u"100"_s, true), QString());
    QVERIFY(goodsWrites(sim).isEmpty());
    QCOMPARE(WriteHistoryRepository(run.database).writes(targetOf(sim).zn).size(), 0);
}

QTEST_GUILESS_MAIN(TestGoodsDiff)
#include "tst_goodsdiff.moc"

/*
 * Tests writing goods from a GoodsGrid to a register through GoodsRun, against a SimulatedRegister
 * started with command-line options. Each test fills grid rows from 1, calls run.write with a
 * register target and the batch size as text, and then checks several things: the requests the
 * simulator logged (goodsWrites pairs an override value with a JSON body), the returned report,
 * and the prompts, log lines, counter, written progress and selected cell that GoodsRun records.
 * Further tests cover refused input, lost or foreign registers, stopping, a CSV or workbook round
 * trip, and CodeList matching.
 */
#include "GoodsRun.h"
#include "core/Json.h"
#include "goods/CodeList.h"
#include "goods/GoodsCsvCommands.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsWorkbookCommands.h"
#include "goods/GoodsWrite.h"
#include "register/ClearGoodsTable.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Goods table the simulator starts with when passed through --goods. It already holds codes 1 and
// 5, so a grid row with code 5 counts as existing, while codes 7 and 12 count as new.
const QString Goods5 = QStringLiteral(
    "[{\"Code\":1,\"Name\":\"Хліб\",\"Price\":9.00,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":0.500,\"Flg\":0},"
    "{\"Code\":5,\"Name\":\"Сир\",\"Price\":100,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":2,\"Flg\":0}]");

// Builds the ten cell texts of one grid row in column order: code 0, UKT ZED 1, name 2, price 3,
// department 4 ("1"), group 5 ("2"), tax 6 ("3"), quantity 7 ("1"), flag 8 ("0") and barcode 9.
// The default price "12,50" uses a decimal comma and goes out as 12.50 in the bodies.
QStringList row(const char *code, const QString &ukt, const QString &name, const char *price = "12,50",
                const char *barcode = "")
{
    return {QString::fromUtf8(code),   ukt, name, QString::fromUtf8(price), u"1"_s, u"2"_s, u"3"_s, u"1"_s, u"0"_s,
            QString::fromUtf8(barcode)};
}
} // namespace

class TestGoodsWrite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchSize_data();
    void batchSize();
    void refusedBatchSizeSendsNothing();
    void requests_data();
    void requests();
    void emptyGridSendsNothing();
    void skippedRowsAndBatches();
    void refusedGoodsInTheReport();
    void linkFailureBetweenBatches();
    void unreachableRegisterOneMessage();
    void onlyTheListedRegisterIsChanged_data();
    void onlyTheListedRegisterIsChanged();
    void nonNumberSendsNothing_data();
    void nonNumberSendsNothing();
    void readTableWritesBack_data();
    void readTableWritesBack();
    void stopBetweenBatches();
    void codeList_data();
    void codeList();
};

// Only a whole positive number, after trimming blanks, is accepted. Zero, negatives, letters,
// empty text and fractions all give 0, which write treats as a refusal.
void TestGoodsWrite::batchSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("100") << "100" << 100;
    QTest::newRow("blanks") << " 7 " << 7;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
}

void TestGoodsWrite::batchSize()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(GoodsWrite::batchSize(text), size);
}

// A refused batch size stops the run before any request: the simulator logs nothing, and the
// single error message quotes the text as given.
void TestGoodsWrite::refusedBatchSizeSendsNothing()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, row("5", u""_s, u"Сир"_s));
    QCOMPARE(run.write(targetOf(sim), grid, u"0"_s), QString());
    QCOMPARE(sim.requestLog().size(), 0);
    QCOMPARE(run.prompts.messages().size(), 1);
    QCOMPARE(run.prompts.messages().first().caption, QStringLiteral("Ошибка"));
    QVERIFY(run.prompts.messages().first().text.contains(u"\"0\""_s));
}

// The writes list alternates the override sent with a write and its body. An empty override means
// a plain POST, and "  PATCH" means the code already exists on the register.
void TestGoodsWrite::requests_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<QByteArray>>("writes"); // override value as sent, then the body
    QTest::addColumn<QString>("uktAfter");         // column 1 of row 1 after the write

    // Code 7 is not in Goods5 and code 5 is, so one grid yields two writes: the new code goes
    // first as a plain POST, then the existing code goes with the PATCH override, even though row
    // order puts code 5 first.
    QTest::newRow("new code by plain POST first, then PATCH")
        << QStringList{u"--model"_s, u"MG-07.04"_s}
        << QList<QStringList>{row("5", u""_s, u"Сир"_s), row("7", u""_s, u"Масло"_s)}
        << QList<QByteArray>{"",
                             "[{\"Code\":7,\"Name\":\"Масло\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                             "\"Qty\":1,\"Flg\":0}]",
                             "  PATCH",
                             "[{\"Code\":5,\"Name\":\"Сир\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1,"
                             "\"Flg\":0}]"}
        << "";
    // Code 12 must not count as present just because code 1 is on the register; a code is matched
    // whole, as the codeList rows also show.
    QTest::newRow("code 12 is new beside code 1")
        << QStringList{u"--model"_s, u"MG-07.04"_s} << QList<QStringList>{row("12", u""_s, u"Сир"_s)}
        << QList<QByteArray>{"", "[{\"Code\":12,\"Name\":\"Сир\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                                 "\"Qty\":1,\"Flg\":0}]"}
        << "";
    // A backslash in the name goes out as "/" and quotes are escaped. With this model the UKT ZED
    // is a key of its own: an empty cell is sent as 0 and the grid cell is then set to "0".
    QTest::newRow("name escaping, MG-02 with an empty UKT ZED")
        << QStringList{u"--model"_s, u"MG-02"_s} << QList<QStringList>{row("12", u""_s, u"Пиво \"Zoo\" 0\\5"_s)}
        << QList<QByteArray>{"", "[{\"Code\":12,\"Name\":\"Пиво \\\"Zoo\\\" 0/5\",\"Price\":12.50,\"Dep\":1,"
                                 "\"Grp\":2,\"Tax\":3,\"Qty\":1,\"Flg\":0,\"UktZed\":0}]"}
        << "0";
    // With this model the UKT ZED is not a key; it is put before the name as "2203# ", and the
    // cell keeps its text.
    QTest::newRow("BEP:V.480 puts the code in front of the name")
        << QStringList{u"--model"_s, u"BEP:V.480"_s} << QList<QStringList>{row("12", u"2203"_s, u"Пиво"_s)}
        << QList<QByteArray>{"", "[{\"Code\":12,\"Name\":\"2203# Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,"
                                 "\"Tax\":3,\"Qty\":1,\"Flg\":0}]"}
        << "2203";
    // BarCode is added only for a value that is neither "0", empty nor blank; here only code 14
    // carries it, and all four goods share one body because the batch size is 100.
    QTest::newRow("barcode 0, empty and blank go without the key")
        << QStringList{u"--model"_s, u"MG-07.04"_s}
        << QList<QStringList>{row("12", u""_s, u"a"_s, "3", "0"), row("13", u""_s, u"b"_s, "3", ""),
                              row("14", u""_s, u"c"_s, "3", "4820000000017"), row("15", u""_s, u"d"_s, "3", " ")}
        << QList<QByteArray>{"", "[{\"Code\":12,\"Name\":\"a\",\"Price\":3,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1,"
                                 "\"Flg\":0},{\"Code\":13,\"Name\":\"b\",\"Price\":3,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                                 "\"Qty\":1,\"Flg\":0},{\"Code\":14,\"Name\":\"c\",\"Price\":3,\"Dep\":1,\"Grp\":2,"
                                 "\"Tax\":3,\"Qty\":1,\"Flg\":0,\"BarCode\":4820000000017},{\"Code\":15,\"Name\":\"d\","
                                 "\"Price\":3,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1,\"Flg\":0}]"}
        << "";
    // A blank UKT ZED puts nothing before the name and leaves the cell's two blanks in place.
    QTest::newRow("BEP:V.480 with a blank UKT ZED: no code in front of the name")
        << QStringList{u"--model"_s, u"BEP:V.480"_s} << QList<QStringList>{row("12", u"  "_s, u"Пиво"_s)}
        << QList<QByteArray>{"", "[{\"Code\":12,\"Name\":\"Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,"
                                 "\"Tax\":3,\"Qty\":1,\"Flg\":0}]"}
        << "  ";
    // Unlike the prefix model, the own-key model sends 0 for a blank UKT ZED and rewrites the cell
    // to "0".
    QTest::newRow("MG-02 with a blank UKT ZED")
        << QStringList{u"--model"_s, u"MG-02"_s} << QList<QStringList>{row("12", u"  "_s, u"Пиво"_s)}
        << QList<QByteArray>{"", "[{\"Code\":12,\"Name\":\"Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,"
                                 "\"Tax\":3,\"Qty\":1,\"Flg\":0,\"UktZed\":0}]"}
        << "0";
    QTest::newRow("a line break in a name goes out escaped")
        << QStringList{u"--model"_s, u"MG-07.04"_s} << QList<QStringList>{row("12", u""_s, u"Пиво\r\nсвітле"_s)}
        << QList<QByteArray>{"", "[{\"Code\":12,\"Name\":\"Пиво\\u000d\\u000aсвітле\",\"Price\":12.50,\"Dep\":1,"
                                 "\"Grp\":2,\"Tax\":3,\"Qty\":1,\"Flg\":0}]"}
        << "";
    // With --barcode off the simulator's table has no barcode, so the BarCode key is dropped even
    // for a row that has one.
    QTest::newRow("no barcode in the table dump")
        << QStringList{u"--model"_s, u"MG-07.04"_s, u"--barcode"_s, u"off"_s}
        << QList<QStringList>{row("14", u""_s, u"c"_s, "3", "4820000000017")}
        << QList<QByteArray>{"", "[{\"Code\":14,\"Name\":\"c\",\"Price\":3,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1,"
                                 "\"Flg\":0}]"}
        << "";
}

// Flattens each logged write into override then body, so the whole sequence, including order, is
// compared against one list.
void TestGoodsWrite::requests()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QString, uktAfter);
    QTemporaryDir dir;
    SimulatedRegister sim;
    QVERIFY2(sim.start(simArgs + QStringList{u"--goods"_s, goodsFile(dir, Goods5)}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    for (int i = 0; i < rows.size(); ++i)
        grid.setRowTexts(i + 1, rows[i]);
    run.write(targetOf(sim), grid, u"100"_s);

    QList<QByteArray> sent;
    for (const auto &[override, body] : goodsWrites(sim))
        sent << override << body;
    QCOMPARE(sent, writes);
    QCOMPARE(grid.cell(1, 1), uktAfter);
}

// Row 1 is empty, so the row set at 2 lies past the end of the goods and is not read. The report
// names no code, the write section still starts in the log, and no progress line is recorded.
void TestGoodsWrite::emptyGridSendsNothing()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(2, row("5", u""_s, u"after the end"_s));
    const QString report = run.write(targetOf(sim), grid, u"100"_s);
    QCOMPARE(report, QStringLiteral("Записано по № 0 ,Пропущено №\r\n"));
    QVERIFY(goodsWrites(sim).isEmpty());
    QVERIFY(run.logHas(u"запись кодов РРО"_s));
    QVERIFY(run.logHas(u"BarCode = 0"_s) == false);
    QVERIFY(run.written.isEmpty()); // no "записано 0 из 0"
}

// Rows 1 and 2 have no name and are skipped; the report lists them by row number, each followed by
// ", ". With batch size 2, five rows make three batches.
void TestGoodsWrite::skippedRowsAndBatches()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--model"_s, u"MG-07.04"_s}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, row("21", u""_s, u""_s));
    grid.setRowTexts(2, row("22", u""_s, u""_s));
    grid.setRowTexts(3, row("23", u""_s, u"c"_s));
    grid.setRowTexts(4, row("24", u""_s, u"d"_s));
    grid.setRowTexts(5, row("25", u""_s, u"e"_s));
    const QString report = run.write(targetOf(sim), grid, u"2"_s);
    QCOMPARE(report, QStringLiteral("Записано по № 25 ,Пропущено №1, 2, \r\n"));
    // Batch 1 holds only skipped rows: nothing sent, both lines still written.
    const QStringList lines = run.log.lines();
    // The first ") s ]" marker belongs to batch 1. Its " N ]" line shows an empty body was logged,
    // even though nothing went to the register, before batch 2's marker and body with code 23.
    const qsizetype first = lines.indexOf(u") s ]"_s);
    QVERIFY(first > 0);
    QCOMPARE(lines.at(first + 1), QStringLiteral(" N ]"));
    QCOMPARE(lines.at(first + 2), QStringLiteral(") s ]"));
    QVERIFY(lines.at(first + 3).startsWith(u" N [{\"Code\":23,"_s));
    QCOMPARE(goodsWrites(sim).size(), 2); // batches 2 and 3
    // The counter moves with the progress, once a batch is with the register.
    QCOMPARE(run.counter, QStringList({u"0"_s, u"2"_s, u"4"_s, u"5"_s}));
    QCOMPARE(run.written, QStringList({u"0/5"_s, u"2/5"_s, u"4/5"_s, u"5/5"_s}));
    QVERIFY(run.logHas(u"загрузка 4"_s));
    QVERIFY(run.logHas(u"загрузка 5"_s));
    QVERIFY(lines.contains(u"BarCode = 0"_s) == false);
}

// Goods5 is loaded so that code 5 exists. Code 6 has price "1,234" and code 7 has tax set to 9 in
// column 6 of row 3; the simulator refuses each of them. The report still ends at code 7 and adds
// one line per refused code, naming the refused field.
void TestGoodsWrite::refusedGoodsInTheReport()
{
    QTemporaryDir dir;
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--model"_s, u"MG-07.04"_s, u"--goods"_s, goodsFile(dir, Goods5)}),
             qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, row("5", u""_s, u"ok"_s));
    grid.setRowTexts(2, row("6", u""_s, u"bad price"_s, "1,234"));
    grid.setRowTexts(3, row("7", u""_s, u"bad tax"_s));
    grid.setCell(6, 3, u"9"_s);
    const QString report = run.write(targetOf(sim), grid, u"100"_s);
    QCOMPARE(report, QStringLiteral("Записано по № 7 ,Пропущено №\r\n"
                                    " код № 6, ошибка  Price\r\n"
                                    " код № 7, ошибка  Tax\r\n"));
    QVERIFY(run.log.lines().last().startsWith(QStringLiteral("http://")));
}

// Both runs use batch size 1, so the two rows make two batches. Taking 2 from the full run's
// request count leaves the number the simulator answers before the second batch's challenge and
// answer, where --drop-after cuts the link.
void TestGoodsWrite::linkFailureBetweenBatches()
{
    GoodsGrid grid;
    grid.setRowTexts(1, row("31", u""_s, u"a"_s));
    grid.setRowTexts(2, row("32", u""_s, u"b"_s));
    // A full run tells how many requests the simulator must answer; the second
    // batch (a challenge and its answer) then finds the connection gone.
    int answered = 0;
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        GoodsRun run;
        QVERIFY(!run.write(targetOf(sim), grid, u"1"_s).isEmpty());
        answered = int(sim.requestLog().size()) - 2;
    }
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--drop-after"_s, QString::number(answered)}), qPrintable(sim.errorString()));
    GoodsRun run;
    // A broken link returns an empty report and keeps what the first batch wrote: one write in the
    // log, counter at 1, progress 1/2.
    QCOMPARE(run.write(targetOf(sim), grid, u"1"_s), QString());
    QCOMPARE(run.prompts.lastMessage().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Ошибка: Соединение с РРО по адресу %1 прервано").arg(sim.address()));
    QVERIFY(run.logHas(u"загрузка 1"_s));
    QVERIFY(!run.logHas(u"загрузка 2"_s));
    QCOMPARE(goodsWrites(sim).size(), 1);
    // The second batch never reached the register: the counter stays at the first.
    QCOMPARE(run.counter.last(), QStringLiteral("1"));
    QCOMPARE(run.written.last(), QStringLiteral("1/2"));
}

// Port 1 on the loopback address is expected to refuse the connection, so the run fails before the
// write section is logged and shows exactly one two-line message.
void TestGoodsWrite::unreachableRegisterOneMessage()
{
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, row("5", u""_s, u"Сир"_s));
    QCOMPARE(run.write({u"SIM"_s, u"127.0.0.1:1"_s, u"1"_s}, grid, u"100"_s), QString());
    QCOMPARE(run.prompts.messages().size(), 1);
    // The program's words first, the link's own detail on a second line.
    const QStringList lines = run.prompts.lastMessage().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Ошибка: РРО не отвечает по адресу 127.0.0.1:1"));
    QVERIFY(lines.at(1).contains(QStringLiteral("127.0.0.1")));
    QVERIFY(!run.logHas(u"запись кодов РРО"_s));
}

// A write or a clear for a listed register whose address now answers with
// another serial number posts nothing and says who answers; the register
// itself, or a register given by its address alone, gets the request.
void TestGoodsWrite::onlyTheListedRegisterIsChanged_data()
{
    // Each command is tried against three serial numbers: a foreign one, the simulator's own, and
    // an empty one, which targets the register by address alone.
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("zn");
    QTest::addColumn<bool>("posted");
    for (const bool clear : {false, true}) {
        const char *command = clear ? "clear" : "write";
        QTest::addRow("%s, another register", command) << clear << u"ПН4000000999"_s << false;
        QTest::addRow("%s, the register", command) << clear << u"SM4101000001"_s << true;
        QTest::addRow("%s, by address only", command) << clear << QString() << true;
    }
}

void TestGoodsWrite::onlyTheListedRegisterIsChanged()
{
    QFETCH(bool, clear);
    QFETCH(QString, zn);
    QFETCH(bool, posted);
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--sample-goods"_s, u"3"_s}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, row("5", u""_s, u"Сир"_s));
    // RegisterTarget takes the serial number, address and password. The simulator answers as
    // SM4101000001, so only the first data row expects a refusal.
    const RegisterTarget target{zn, sim.address(), sim.password()};
    if (clear)
        clearGoodsTable(run.context, target);
    else
        run.write(target, grid, u"100"_s);
    // Only the presence of any POST matters here. A clear and a write both post when allowed, so
    // one check covers both commands.
    bool anyPost = false;
    for (const LoggedRequest &r : sim.requestLog())
        anyPost = anyPost || r.method == "POST";
    QCOMPARE(anyPost, posted);
    if (!posted) {
        QCOMPARE(run.prompts.messages().size(), 1);
        QCOMPARE(run.prompts.lastMessage(), QStringLiteral("Ошибка: По адресу %1 отвечает РРО SM4101000001, а не "
                                                           "ПН4000000999")
                                                .arg(sim.address()));
    } else {
        QVERIFY2(run.prompts.firstError().isEmpty(), qPrintable(run.prompts.firstError()));
    }
}

// Each row puts one bad text into row 2 at the given column. The message names the row and the
// column's caption, and asked tells whether the model's handling of that column reached the
// register before the check.
void TestGoodsWrite::nonNumberSendsNothing_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asked"); // whether the register was asked anything (the model decides)
    QTest::newRow("price 1,234,5") << "MG-07.04" << 3 << "1,234,5"
                                   << "Строка 2, «цена»: \"1,234,5\" — не число" << false;
    QTest::newRow("blank department") << "MG-07.04" << 4 << " "
                                      << "Строка 2, «отдел»: \" \" — не число" << false;
    QTest::newRow("code with letters") << "MG-07.04" << 0 << "12a"
                                       << "Строка 2, «код»: \"12a\" — не число" << false;
    QTest::newRow("quantity with a trailing point") << "MG-07.04" << 7 << "2."
                                                    << "Строка 2, «кол-во»: \"2.\" — не число" << false;
    QTest::newRow("barcode") << "MG-07.04" << 9 << "48200-1"
                             << "Строка 2, «штрих код»: \"48200-1\" — не число" << false;
    QTest::newRow("UKT ZED sent as a key of its own") << "MG-02" << 1 << "2203\""
                                                      << "Строка 2, «УкТ ЗеТ»: \"2203\"\" — не число" << true;
}

// Batch size 1 would send row 1 in its own batch, so an empty goodsWrites shows that every row is
// checked before any batch goes out.
void TestGoodsWrite::nonNumberSendsNothing()
{
    QFETCH(QString, model);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, asked);
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--model"_s, model}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid grid;
    grid.setRowTexts(1, row("5", u""_s, u"Сир"_s, "2,50", "4820000000017"));
    grid.setRowTexts(2, row("6", u""_s, u"Масло"_s));
    // Row 3's price "x" is never reported because the row has no name and is skipped.
    grid.setRowTexts(3, row("7", u""_s, u""_s, "x")); // no name: skipped, so never checked
    grid.setCell(column, 2, text);
    QCOMPARE(run.write(targetOf(sim), grid, u"1"_s), QString());
    QCOMPARE(run.prompts.messages().size(), 1);
    QCOMPARE(run.prompts.lastMessage(), QStringLiteral("Ошибка: ") + message);
    // The offending cell is selected as (column, row) for the user.
    QCOMPARE(run.selected, QPoint(column, 2));
    QVERIFY(goodsWrites(sim).isEmpty());
    QCOMPARE(!sim.requestLog().isEmpty(), asked);
}

// What a read puts into the grid, saved to a goods file and loaded again, goes
// back to the register as it came: every request valid JSON, nothing refused.
void TestGoodsWrite::readTableWritesBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("CSV") << "goods.csv";
    QTest::newRow("workbook") << "goods.xlsx";
}

// The name's ";" and quotes test CSV quoting. Code 1 has empty BarCode and UktZed strings, code 5
// has flag 128, a barcode and a UKT ZED, and code 7 has neither key.
void TestGoodsWrite::readTableWritesBack()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString goods = QStringLiteral(
        "[{\"Code\":1,\"Name\":\"Хліб; \\\"Зоря\\\"\",\"Price\":9.00,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":0.500,"
        "\"Flg\":0,\"BarCode\":\"\",\"UktZed\":\"\"},"
        "{\"Code\":5,\"Name\":\"Сир\",\"Price\":100,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":2,\"Flg\":128,"
        "\"BarCode\":4820000000017,\"UktZed\":406},"
        "{\"Code\":7,\"Name\":\"Масло\",\"Price\":45.10,\"Dep\":2,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":0}]");
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--goods"_s, goodsFile(dir, goods)}), qPrintable(sim.errorString()));
    GoodsRun run;
    GoodsGrid read;
    GoodsRead::run(run.context, targetOf(sim), read, run.progress);
    // Three goods fill rows 1 to 3, so the goods end at row 4.
    QCOMPARE(read.goodsEnd(), 4);
    QCOMPARE(read.cell(GoodsGrid::BarCode, 1), QStringLiteral(" ")); // as a read leaves an empty value

    const QString path = dir.filePath(file);
    GoodsGrid loaded;
    if (file.endsWith(u".csv"_s)) {
        QVERIFY(GoodsCsvCommands::saveFile(run.context, read, path));
        QVERIFY(GoodsCsvCommands::loadFile(run.context, loaded, path));
    } else {
        QVERIFY(GoodsWorkbookCommands::saveFile(run.context, read, path, u"PPO"_s));
        QVERIFY(GoodsWorkbookCommands::loadFile(run.context, loaded, path));
    }
    // Clearing the log before the write leaves only the write requests, so each of them can be
    // checked as a PATCH whose body parses as a JSON array.
    sim.clearRequestLog();
    const QString report = run.write(targetOf(sim), loaded, u"2"_s);
    QCOMPARE(report, QStringLiteral("Записано по № 7 ,Пропущено №\r\n"));
    QStringList codes;
    // With batch size 2, the codes are gathered across both bodies and must come back in grid
    // order 1, 5, 7.
    for (const auto &[override, body] : goodsWrites(sim)) {
        QCOMPARE(override, QByteArray("  PATCH"));
        QString error;
        const JsonValue sent = JsonValue::parse(QString::fromUtf8(body), &error);
        QVERIFY2(sent.isArray(), qPrintable(error));
        for (qsizetype i = 0; i < sent.size(); ++i)
            codes << sent.at(i)[QStringLiteral("Code")].value();
    }
    QCOMPARE(codes, QStringList({u"1"_s, u"5"_s, u"7"_s}));

    // Reading the table again must give the first read's rows, except where the register now
    // stores 0 for a UKT ZED that had no value.
    GoodsGrid again;
    GoodsRead::run(run.context, targetOf(sim), again, run.progress);
    for (int r = 1; r <= 3; ++r) {
        QStringList expected = read.rowTexts(r);
        if (r != 2)
            expected[GoodsGrid::UktZed] = QStringLiteral("0"); // the own key's 0 for a goods without a code
        QCOMPARE(again.rowTexts(r), expected);
    }
}

// stopAfter 2 makes GoodsRun ask to stop once two goods are written. The run halts after the first
// batch of two, the report opens with the stop line, and the last code written is 22.
void TestGoodsWrite::stopBetweenBatches()
{
    SimulatedRegister sim;
    QVERIFY2(sim.start({u"--model"_s, u"MG-07.04"_s}), qPrintable(sim.errorString()));
    GoodsRun run;
    run.stopAfter = 2;
    GoodsGrid grid;
    for (int r = 1; r <= 5; ++r)
        grid.setRowTexts(r, row(QByteArray::number(20 + r).constData(), u""_s, u"x"_s));
    const QString report = run.write(targetOf(sim), grid, u"2"_s);
    QCOMPARE(report, QStringLiteral("Запись остановлена: записано 2 из 5\r\nЗаписано по № 22 ,Пропущено №\r\n"));
    QCOMPARE(run.written, QStringList({u"0/5"_s, u"2/5"_s}));
    QCOMPARE(goodsWrites(sim).size(), 1); // the first batch stays written
    QVERIFY(goodsWrites(sim).first().second.startsWith("[{\"Code\":21,"));
}

// Listed codes act as patterns matched against the whole code: "." matches any character, an
// invalid pattern matches nothing, quotes around a listed code are ignored, and an empty list
// finds nothing.
void TestGoodsWrite::codeList_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << QStringList{u"1"_s, u"12"_s} << "12" << true;
    QTest::newRow("1 is not 12") << QStringList{u"1"_s} << "12" << false;
    QTest::newRow("12 is not 1") << QStringList{u"12"_s} << "1" << false;
    QTest::newRow("point stands for any character") << QStringList{u"15"_s} << "1." << true;
    QTest::newRow("broken pattern is not found") << QStringList{u"15"_s} << "1(" << false;
    QTest::newRow("quoted code on the register") << QStringList{u"\"5\""_s} << "5" << true;
    QTest::newRow("empty list") << QStringList{} << "5" << false;
}

// Adds each listed code to a fresh CodeList, then checks whether the code is found.
void TestGoodsWrite::codeList()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, code);
    QFETCH(bool, found);
    CodeList list;
    for (const QString &c : listed)
        list.add(c);
    QCOMPARE(list.contains(code), found);
}

QTEST_GUILESS_MAIN(TestGoodsWrite)
#include "tst_goodswrite.moc"

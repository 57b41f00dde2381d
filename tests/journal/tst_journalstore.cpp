/*
 * Tests JournalStore and JournalRepository against both database engines: each test runs once per
 * engine row that initTestCase_data adds, and onServer picks the checks that differ between
 * engines. The helpers build register answers as JSON text. day makes a fiscal-day row for
 * ParseComplJson_Z, sale makes a one-line receipt, ejourn wraps documents into a Z report's
 * journal for ParseEjourn_Z, and zMark is the Z-report mark document, which has no number. Each
 * test parses such answers and reads tb_z, tb_ch, tb_pr and the activity log back, checking which
 * rows are added, how sums and texts are stored, and that a broken answer leaves no partial Z
 * report.
 */
#include "JournalTestData.h"

#include "db/repositories/JournalQueries.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/Formats.h"
#include "db/repositories/JournalRepository.h"
#include "journal/JournalStore.h"
#include "journal/UnixToLocalTime.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Serial = QStringLiteral("SM4101000001");
const QString Other = QStringLiteral("SM4101000002");

// The Date is id days after a fixed base, so each id gives a different day; tax0 is passed as text
// so that tests can check the stored literal.
QString day(int id, const QString &tax0 = QStringLiteral("12.50"))
{
    return QStringLiteral("{\"id\":%1,\"valid\":1,\"Date\":%2,\"STax0\":%3,\"STax1\":0.00,\"STax2\":0,\"STax3\":0,"
                          "\"STax4\":0,\"SRet0\":1.10,\"SRet1\":0,\"SRet2\":0,\"SRet3\":0,\"SRet4\":0,\"NChk\":4,\"NRet\":1}")
        .arg(id)
        .arg(1767571200 + id * 86400)
        .arg(tax0);
}

QString sale(int di, const QString &code = QStringLiteral("42"))
{
    return QStringLiteral("{\"DI\":%1,\"datetime\":1767600000,\"F\":[{\"S\":{\"code\":%2,\"name\":\"Хліб\",\"qty\":1.000,"
                          "\"price\":12.50,\"sum\":12.50,\"tax\":1}},{\"P\":{\"no\":1,\"sum\":12.50}}]}")
        .arg(di)
        .arg(code);
}

QString ejourn(int z, const QStringList &documents)
{
    return QStringLiteral("{\"Z\":%1,\"ejourn\":[%2]}").arg(z).arg(documents.join(QLatin1Char(',')));
}

// Carries a datetime but no DI; the expected rows show the store numbering it right after the Z
// report's last document.
QString zMark() { return QStringLiteral("{\"datetime\":1767650000,\"Z1\":{}}"); }

} // namespace

class TestJournalStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { BothEngines::addEngines(); }
    void initTestCase() { Formats::applyRunningFormats(); }

    void fiscalDays_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("highest");
        QTest::addColumn<QStringList>("stored");
        // The second column is the highest id already stored, and rows at or below it are skipped.
        // In "equal skipped", rows 2 and 3 with highest 2 store only 3. The kept rows stay in the
        // answer's order, so 5, 4, 3 with highest 3 stores 5 then 4. Two objects without brackets,
        // or a lone object, are read as a list.
        QTest::newRow("no brackets") << day(1) + QLatin1Char(',') + day(2) << qint64(0) << QStringList{u"1"_s, u"2"_s};
        QTest::newRow("single object") << day(3) << qint64(0) << QStringList{u"3"_s};
        QTest::newRow("equal skipped") << u"["_s + day(2) + u","_s + day(3) + u"]"_s << qint64(2)
                                       << QStringList{u"3"_s};
        QTest::newRow("descending kept in order")
            << u"["_s + day(5) + u","_s + day(4) + u","_s + day(3) + u"]"_s << qint64(3) << QStringList{u"5"_s, u"4"_s};
        // An empty answer stores nothing and does not throw.
        QTest::newRow("empty answer") << "" << qint64(0) << QStringList{};
    }
    void fiscalDays()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, highest);
        QFETCH(QStringList, stored);
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        db.store(log).ParseComplJson_Z(answer, highest);
        QCOMPARE(db.rows(QStringLiteral("SELECT z FROM tb_z ORDER BY id_zn")), stored);
    }

    void fiscalDayRowAndLog()
    {
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        // The tax total is given as 1250.50 so that the stored text can be checked against the
        // literal rather than a reformatted number.
        db.store(log).ParseComplJson_Z(QLatin1Char('[') + day(1, QStringLiteral("1250.50")) + QLatin1Char(']'), 0);
        QCOMPARE(db.rows(QStringLiteral("SELECT zn, z, STax0, STax1, SRet0, NChk, NRet FROM tb_z")),
                 QStringList{Serial + QStringLiteral("|1|1250.50|0.00|1.10|4|1")});
        if (BothEngines::onServer()) { // the grids' queries read the file alone so far
            QCOMPARE(db.rows(u"SELECT data_z FROM tb_z"_s),
                     QStringList{UnixToLocalTime(1767571200 + 86400).toString(u"yyyy-MM-dd HH:mm:ss"_s)});
        } else {
            // On the file engine the date is read through the grids' own query as a date-time and
            // compared with day 1's Date, the base plus 86400 seconds, in local time.
            const QueryRows zReports = QueryRows::read(db.database, JournalQueries::zReports(Serial));
            QCOMPARE(zReports.rowCount(), 1);
            QCOMPARE(zReports.value(0, QStringLiteral("data_z")).toDateTime(), UnixToLocalTime(1767571200 + 86400));
        }
        // The first log line is skipped; the rest names the parser, echoes the raw answer and ends
        // with the count of parsed rows, 1.
        QCOMPARE(log.lines().mid(1), (QStringList{u"ParseComplJson_Z"_s, u"TJSONObject "_s,
                                                  u"["_s + day(1, u"1250.50"_s) + u"]"_s, u"joHdrAr.Count 1"_s}));
    }

    void fiscalDaysBrokenKeepsEarlier()
    {
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        // The second object's Date is not a number, so parsing throws. Day 1, stored before it,
        // stays, and day 3 after it is never stored.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            db.store(log).ParseComplJson_Z(u"["_s + day(1) + u",{\"id\":2,\"Date\":\"x\"},"_s + day(3) + u"]"_s, 0));
        QCOMPARE(db.rows(QStringLiteral("SELECT z FROM tb_z")), QStringList{u"1"_s});
    }

    void documentsStored()
    {
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        JournalStore store = db.store(log);
        store.ParseComplJson_Z(day(1), 0);
        // A refund whose name holds escaped quotes and whose tax is given as a string, and a cash
        // document holding only a money-in/out entry.
        const QString refund = QStringLiteral(
            "{\"DI\":2,\"datetime\":1767600100,\"R\":[{\"S\":{\"code\":7,\"name\":\"Сир \\\\\\\"Р\\\\\\\"\",\"qty\":2,"
            "\"price\":5.00,\"sum\":10.00,\"tax\":\"Б\"}}],\"L\":[]}");
        const QString cash = QStringLiteral("{\"DI\":3,\"datetime\":1767600200,\"IO\":[{\"IO\":{\"sum\":-50.00}}]}");
        store.ParseEjourn_Z(ejourn(1, {sale(1), refund, cash, zMark()}), 0);

        // Each kind of document gets its own type_ch text. The refund has no payment, so its sums
        // stay empty, and the cash entry keeps -50.00. The Z mark is numbered 4, after the last
        // document.
        QCOMPARE(db.rows(QStringLiteral(
                     "SELECT di_chek, z, zn, type_ch, sum_ch, sum_ch2, sum_disc FROM tb_ch ORDER BY id_ch")),
                 (QStringList{u"1|1|"_s + Serial + u"|Фиск.чек|12.50||"_s, u"2|1|"_s + Serial + u"|Возврат|||"_s,
                              u"3|1|"_s + Serial + u"|Вн/Вд|-50.00||"_s, u"4|1|"_s + Serial + u"|Z отчёт|||"_s}));
        // The refund's line is stored with quantity and sum negated, 2 becoming -2 and 10.00
        // becoming -10. Its name comes back with plain quotes, and the string tax keeps its
        // quotes. Numbers come back as plain numbers, so 12.50 reads as 12.5.
        QCOMPARE(
            db.rows(QStringLiteral("SELECT di_chek, code_pr, di_pr, name_pr, qty_pr, price_pr, sum_pr, tax_pr, zn "
                                   "FROM tb_pr ORDER BY pr")),
            (QStringList{u"1|42|42|Хліб|1|12.5|12.5|1|"_s + Serial, u"2|7|7|Сир \"Р\"|-2|5|-10|\"Б\"|"_s + Serial}));
        // The Z mark's row takes its time from the mark's own datetime, shown in local time.
        QCOMPARE(db.rows(QStringLiteral("SELECT data_ch FROM tb_ch WHERE di_chek=4")).value(0),
                 UnixToLocalTime(1767650000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(log.lines().mid(log.lines().size() - 2), (QStringList{u"NO > 0 "_s, u"STOP ejourn "_s}));
    }

    // The money of a return receipt went back: its payments and discount are
    // stored negated, as its lines are, so that sums over the receipts give net
    // cash; a sale keeps the register's literals.
    void returnMoneyIsNegated_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("stored"); // type_ch, sum_ch ... sum_ch5, sum_disc
        const QString line = QStringLiteral("{\"S\":{\"code\":7,\"name\":\"Сир\",\"qty\":2,\"price\":5.00,"
                                            "\"sum\":10.00,\"tax\":1}}");
        // The payment form's no picks the column: 1 is sum_ch, 2 is sum_ch2 and 4 is sum_ch4. A
        // refund sum is stored as its own literal with a minus in front, so 4 becomes -4, not
        // -4.00.
        QTest::newRow("cash") << u"\"R\":["_s + line + u",{\"P\":{\"no\":1,\"sum\":10.00}}]"_s << "Возврат|-10.00|||||";
        QTest::newRow("card and discount")
            << u"\"R\":["_s + line + u",{\"D\":{\"sum\":1.50}},{\"P\":{\"no\":4,\"sum\":8.50}}]"_s
            << "Возврат||||-8.50||-1.50";
        QTest::newRow("two forms") << u"\"R\":["_s + line +
                                          u",{\"P\":{\"no\":1,\"sum\":4}},{\"P\":{\"no\":2,\"sum\":6.00}}]"_s
                                   << "Возврат|-4|-6.00||||";
        // A sum that is already negative, or that is zero, is kept as sent, neither negated again
        // nor given a sign.
        QTest::newRow("negative already") << u"\"R\":[{\"P\":{\"no\":1,\"sum\":-2.00}}]"_s << "Возврат|-2.00|||||";
        QTest::newRow("zero") << u"\"R\":[{\"P\":{\"no\":1,\"sum\":0.00}}]"_s << "Возврат|0.00|||||";
        // A sale's discount and payment keep their positive literals.
        QTest::newRow("sale") << u"\"F\":["_s + line + u",{\"D\":{\"sum\":1.50}},{\"P\":{\"no\":1,\"sum\":8.50}}]"_s
                              << "Фиск.чек|8.50|||||1.50";
    }
    void returnMoneyIsNegated()
    {
        QFETCH(QString, items);
        QFETCH(QString, stored);
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        db.store(log).ParseEjourn_Z(ejourn(1, {u"{\"DI\":1,\"datetime\":1767600000,"_s + items + u"}"_s}), 0);
        QCOMPARE(
            db.rows(QStringLiteral("SELECT type_ch, sum_ch, sum_ch2, sum_ch3, sum_ch4, sum_ch5, sum_disc FROM tb_ch")),
            QStringList{stored});
    }

    // A document is known by its register, Z report and number: a second copy
    // in one answer, or the same answer stored again, adds nothing, not even
    // goods lines; two alike lines of one receipt are both kept; the Z-report
    // mark and the next Z report's first document may share a number.
    void eachDocumentStoredOnce()
    {
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        JournalStore store = db.store(log);
        const QString twoLoaves = QStringLiteral(
            "{\"DI\":2,\"datetime\":1767600100,\"F\":[{\"S\":{\"code\":42,\"name\":\"Хліб\",\"qty\":1.000,"
            "\"price\":12.50,\"sum\":12.50,\"tax\":1}},{\"S\":{\"code\":42,\"name\":\"Хліб\",\"qty\":1.000,"
            "\"price\":12.50,\"sum\":12.50,\"tax\":1}},{\"P\":{\"no\":1,\"sum\":25.00}}]}");
        // sale(1) appears twice in one answer, and the whole answer is then stored twice; the mark
        // takes number 3, after DI 2.
        const QString first = ejourn(1, {sale(1), sale(1), twoLoaves, zMark()});
        store.ParseEjourn_Z(first, 0);
        store.ParseEjourn_Z(first, 0);
        // An empty journal for Z report 2 gives one no-data row with number 0, and storing it
        // again adds no second row.
        store.ParseEjourn_Z(u"{\"Z\":2,\"ejourn\":[]}"_s, 0);
        store.ParseEjourn_Z(u"{\"Z\":2,\"ejourn\":[]}"_s, 0);
        // Here the sale has number 3, like Z report 1's mark, yet both are kept because the Z
        // reports differ; this mark is numbered 4.
        store.ParseEjourn_Z(ejourn(3, {sale(3), zMark()}), 2);
        QCOMPARE(db.rows(QStringLiteral("SELECT z, di_chek, type_ch FROM tb_ch ORDER BY id_ch")),
                 (QStringList{u"1|1|Фиск.чек"_s, u"1|2|Фиск.чек"_s, u"1|3|Z отчёт"_s, u"2|0|нет данных"_s,
                              u"3|3|Фиск.чек"_s, u"3|4|Z отчёт"_s}));
        // Four lines are stored: DI 1 once despite its copy, both of DI 2's alike loaves, and DI 3
        // of Z report 3.
        QCOMPARE(db.rows(QStringLiteral("SELECT di_chek, sum_pr FROM tb_pr ORDER BY pr")),
                 (QStringList{u"1|12.5"_s, u"2|12.5"_s, u"2|12.5"_s, u"3|12.5"_s}));
        // The repository says what it added.
        JournalRepository repository(db.database);
        JournalDocument again;
        again.di = 2;
        again.lines.append(JournalLine{});
        // addDocument returns whether it added anything. Register, Z report 1 and number 2 already
        // exist for the serial, so it returns false and adds no goods line. The other register has
        // no such document, so it returns true, and the serial's line count stays 4.
        QVERIFY(!repository.addDocument(Serial, 1, again));
        QVERIFY(repository.addDocument(Other, 1, again));
        QCOMPARE(db.count(QStringLiteral("tb_pr"), Serial), 4);
        JournalZReport report;
        report.z = 1;
        // ParseComplJson_Z is never called in this test, so tb_z has no Z report 1 yet: the first
        // add returns true and the repeat returns false.
        QVERIFY(repository.addZReport(Serial, report));
        QVERIFY(!repository.addZReport(Serial, report));
    }

    // A long journal goes to a server in batches of many rows: what was stored
    // before, and a second copy of a document, still add nothing, and each
    // document new to the database gets exactly its own lines.
    void longJournalAddsEachDocumentOnce()
    {
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        auto documents = [](int from, int to) {
            QList<JournalDocument> list;
            for (int di = from; di <= to; ++di) {
                JournalDocument document;
                document.di = di;
                document.type = QStringLiteral("Фиск.чек");
                document.time = QDateTime(QDate(2026, 1, 5), QTime(10, 0)).addSecs(di);
                for (const char *which : {"a", "b"}) {
                    JournalLine line;
                    line.name = QString::number(di) + QLatin1String(which);
                    line.sum = di;
                    document.lines.append(line);
                }
                list.append(document);
            }
            return list;
        };
        JournalRepository repository(db.database);
        // 300 documents with two lines each make 600 lines.
        const JournalRepository::Added first = repository.addDocuments(Serial, 1, documents(1, 300));
        QCOMPARE(first.documents, 300);
        QCOMPARE(first.lines, 600);
        // The second batch repeats 1 to 300 and adds 301 to 601. A copy of DI 550 (index 549),
        // with its first line renamed, is inserted at 560. Only 301 to 601 are new, giving 301
        // documents and 602 lines; the copy adds nothing. That leaves 601 documents and 1202 lines
        // in all.
        QList<JournalDocument> again = documents(1, 601);
        JournalDocument copy = again[549];
        copy.lines[0].name = QStringLiteral("copy");
        again.insert(560, copy);
        const JournalRepository::Added second = repository.addDocuments(Serial, 1, again);
        QCOMPARE(second.documents, 301);
        QCOMPARE(second.lines, 602);
        QCOMPARE(db.count(QStringLiteral("tb_ch"), Serial), 601);
        QCOMPARE(db.count(QStringLiteral("tb_pr"), Serial), 1202);
        // DI 550 must keep 550a rather than the copy's name, and 300 and 301, on either side of
        // the first batch's end, must each hold their own two lines.
        for (const int di : {1, 300, 301, 550, 601})
            QCOMPARE(db.rows(QStringLiteral("SELECT name_pr, sum_pr FROM tb_pr WHERE di_chek=%1 ORDER BY pr").arg(di)),
                     (QStringList{QStringLiteral("%1a|%1").arg(di), QStringLiteral("%1b|%1").arg(di)}));
    }

    // A goods line's texts and numbers come back exactly as the register sent
    // them, whatever bytes they hold, however many documents go in at once;
    // the plain line after each keeps its own values.
    void goodsLinesKeepTheirValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tab") << u"a\tb\t"_s;
        QTest::newRow("newline") << u"a\nb\n"_s;
        QTest::newRow("carriage return") << u"a\r\nb\r"_s;
        QTest::newRow("backslash") << u"C:\\x\\"_s;
        QTest::newRow("null marker") << u"\\N"_s;
        QTest::newRow("end marker") << u"\\.\n\\.\r\n"_s;
        QTest::newRow("quotes") << u"'; DROP TABLE tb_pr; --\"`"_s;
        QTest::newRow("cyrillic") << u"Сир «Р» ґїє №1"_s;
        QTest::newRow("empty") << QString(u""_s);
        QTest::newRow("null") << QString();
    }
    void goodsLinesKeepTheirValues()
    {
        QFETCH(QString, text);
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        // The fields follow the order code, codeNumber, name, qty, price, sum, tax, matching the
        // selected columns. The first line puts the row's text in code, name and tax, with
        // fractional, very small and negative numbers.
        JournalLine hostile{text, 4.6e15, text, 0.1, 1.0 / 3, -1e-7, text};
        JournalLine plain{u"7"_s, 7, u"plain"_s, -2.5, 123456789.125, 0, u"1"_s};
        QList<JournalDocument> documents;
        for (qint64 di = 1; di <= 3; ++di) {
            JournalDocument document;
            document.di = di;
            document.time = QDateTime(QDate(2026, 1, 5), QTime(23, 59, 58));
            document.lines = {hostile, plain};
            documents.append(document);
        }
        JournalRepository(db.database).addDocuments(Serial, 1, documents);
        Statement stored(db.database, u"SELECT code_pr, di_pr, name_pr, qty_pr, price_pr, sum_pr, tax_pr, data_pr"
                                      u" FROM tb_pr ORDER BY pr"_s);
        // Three documents of two lines give six rows, alternating between the two lines. Code,
        // name and tax must be null exactly when that line's name is null, so only the "null"
        // row's first lines store nulls.
        for (int row = 0; row < 6; ++row) {
            QVERIFY(stored.step());
            const JournalLine &line = row % 2 == 0 ? hostile : plain;
            for (const int column : {0, 2, 6})
                QCOMPARE(stored.value(column).isNull(), line.name.isNull());
            QCOMPARE(stored.text(0), line.code);
            QCOMPARE(stored.text(2), line.name);
            QCOMPARE(stored.text(6), line.tax);
            QCOMPARE(stored.value(1).toDouble(), line.codeNumber);
            QCOMPARE(stored.value(3).toDouble(), line.qty);
            QCOMPARE(stored.value(4).toDouble(), line.price);
            QCOMPARE(stored.value(5).toDouble(), line.sum);
            // data_pr holds the document's time as text.
            QCOMPARE(stored.text(7), u"2026-01-05 23:59:58"_s);
        }
        QVERIFY(!stored.step());
    }

    // An empty list is an empty journal however it is written: its "нет данных"
    // row keeps the Z report from being asked for again.
    void emptyJournal_data()
    {
        QTest::addColumn<QString>("list");
        // Blanks and tabs inside the brackets still mean an empty list.
        QTest::newRow("[]") << "[]";
        QTest::newRow("with a blank") << "[ ]";
        QTest::newRow("with a tab") << "[\t ]";
    }
    void emptyJournal()
    {
        QFETCH(QString, list);
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        db.store(log).ParseEjourn_Z(QStringLiteral("{\"Z\":4,\"ejourn\":%1}").arg(list), 9);
        // One row with number 0 and the no-data type marks Z report 4, and its data_ch is empty.
        QCOMPARE(db.rows(QStringLiteral("SELECT di_chek, z, zn, type_ch, data_ch FROM tb_ch")),
                 QStringList{u"0|4|"_s + Serial + u"|нет данных|"_s});
        // The log ends with the list text as received, between equals signs.
        QCOMPARE(log.lines().last(), QStringLiteral("NO = 0=") + list + QStringLiteral("="));
    }

    // A time stamp no calendar holds is a broken answer: nothing of its Z report
    // is stored, not even with a made-up date.
    void impossibleTimeStoresNothing()
    {
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        JournalStore store = db.store(log);
        // The second document's datetime cannot become a date, so the whole Z report is rejected
        // and even sale(1) before it is not stored.
        QVERIFY_THROWS_EXCEPTION(
            AppError, store.ParseEjourn_Z(ejourn(1, {sale(1), QStringLiteral("{\"DI\":2,\"datetime\":-9223372036854775808}")}), 0));
        QCOMPARE(db.count(QStringLiteral("tb_ch"), Serial), 0);
        QCOMPARE(db.count(QStringLiteral("tb_pr"), Serial), 0);
    }

    // A journal broken in the middle of a Z report leaves no row of that Z report;
    // the Z reports stored before stay.
    void brokenJournalLeavesNothing()
    {
        JournalTestData db(BothEngines::onServer());
        db.addRegister(Serial);
        ActivityLog log;
        JournalStore store = db.store(log);
        // Two fiscal days are stored, and Z report 1 is stored whole: sale 1 and the mark numbered
        // 2.
        store.ParseComplJson_Z(u"["_s + day(1) + u","_s + day(2) + u"]"_s, 0);
        store.ParseEjourn_Z(ejourn(1, {sale(1), zMark()}), 0);
        // DI 4 has neither a datetime nor lines, so parsing Z report 2 throws after sale 3 has
        // been read.
        const QString broken = ejourn(2, {sale(3), QStringLiteral("{\"DI\":4,\"F\":[]}"), sale(5), zMark()});
        QVERIFY_THROWS_EXCEPTION(AppError, store.ParseEjourn_Z(broken, 2));
        QCOMPARE(db.rows(QStringLiteral("SELECT z, di_chek FROM tb_ch ORDER BY id_ch")),
                 (QStringList{u"1|1"_s, u"1|2"_s}));
        QCOMPARE(db.rows(QStringLiteral("SELECT di_chek FROM tb_pr ORDER BY pr")), QStringList{u"1"_s});
        QCOMPARE(db.count(QStringLiteral("tb_ch"), Serial), 2);
        // On the file engine, the grids' documents query for Z report 2 must also come back empty.
        if (!BothEngines::onServer())
            QCOMPARE(QueryRows::read(db.database, JournalQueries::documents(Serial, 2)).rowCount(), 0);
        // Read again whole, nothing is stored twice.
        store.ParseEjourn_Z(ejourn(2, {sale(3), sale(4), sale(5), zMark()}), 2);
        // After the whole journal is read again, Z report 2 holds 3, 4, 5 and the mark numbered 6.
        // The goods lines total 4: one from Z report 1 and three new.
        QCOMPARE(db.rows(QStringLiteral("SELECT di_chek FROM tb_ch WHERE z=2 ORDER BY id_ch")),
                 (QStringList{u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
        QCOMPARE(db.count(QStringLiteral("tb_pr"), Serial), 4);
    }
};

QTEST_GUILESS_MAIN(TestJournalStore)
#include "tst_journalstore.moc"

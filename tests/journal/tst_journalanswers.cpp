/*
 * Tests the parsing of a register's answers. It covers local time from Unix seconds, the fiscal
 * day answer with its Z numbers, and ejourn journal documents turned into what would be stored.
 * Bad or out-of-range input must raise AppError; each data-driven case either compares a result or
 * expects that error. describe turns parsed documents into one comparable line, and journal wraps
 * document objects into an answer for Z 7.
 */
#include "core/AppError.h"
#include "core/Formats.h"
#include "journal/EjournAnswer.h"
#include "journal/FiscalDay.h"
#include "journal/JournalReader.h"
#include "core/ActivityLog.h"
#include "journal/UnixToLocalTime.h"

#include <QTest>
#include <ctime>
#include <limits>

namespace {

// Up to 15 significant digits without trailing zeros: 12.50 prints as 12.5, 2.000 as 2, and a
// 13-digit code such as 4820000000017 in full rather than in exponent form.
QString numberText(double v) { return QString::number(v, 'g', 15); }

// A compact picture of what would be stored: one entry per document.
QString describe(const EjournAnswer::Documents &read)
{
    QStringList out;
    // Each document gives "di type t=seconds pay=... disc=...", with a missing type or discount
    // shown as "-". The payment slots are joined by "/", so five empty slots read "////". Then
    // comes one bracket per line: code, its number, name, qty, price, sum, tax.
    auto doc = [&](const JournalDocument &d) {
        QString s = QStringLiteral("%1 %2 t=%3 pay=%4 disc=%5")
                        .arg(d.di)
                        .arg(d.type.isNull() ? QStringLiteral("-") : d.type)
                        .arg(d.time.toSecsSinceEpoch())
                        .arg(QStringList(d.payments.begin(), d.payments.end()).join(QLatin1Char('/')),
                             d.discount.isNull() ? QStringLiteral("-") : d.discount);
        for (const JournalLine &l : d.lines)
            s += QStringLiteral(" [%1 %2 %3 %4 %5 %6 %7]")
                     .arg(l.code, numberText(l.codeNumber), l.name, numberText(l.qty), numberText(l.price),
                          numberText(l.sum), l.tax);
        out << s;
    };
    for (const JournalDocument &d : read.documents)
        doc(d);
    // The Z-report mark, when there is one, comes last, after the documents.
    if (read.mark)
        doc(*read.mark);
    return out.join(QStringLiteral(" | "));
}

// Every documents case is wrapped with Z 7, which documents() checks after parsing.
QString journal(const QString &documents) { return QStringLiteral("{\"Z\":7,\"ejourn\":[") + documents + QStringLiteral("]}"); }

} // namespace

class TestJournalAnswers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Formats::applyRunningFormats(); }

    void localTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("local");
        QTest::newRow("zero in Kyiv") << QByteArray("Europe/Kyiv") << qint64(0) << "1970-01-01 03:00:00";
        QTest::newRow("winter") << QByteArray("Europe/Kyiv") << qint64(1609502400) << "2021-01-01 14:00:00";
        QTest::newRow("summer time") << QByteArray("Europe/Kyiv") << qint64(1625140800) << "2021-07-01 15:00:00";
        // The clocks go forward at 01:00 UTC on 28 March 2021.
        QTest::newRow("last second of winter") << QByteArray("Europe/Kyiv") << qint64(1616893199) << "2021-03-28 02:59:59";
        // One second after 02:59:59 the local clock reads 04:00:00: the hour 03 does not exist in
        // Kyiv that night.
        QTest::newRow("first second of summer") << QByteArray("Europe/Kyiv") << qint64(1616893200) << "2021-03-28 04:00:00";
        QTest::newRow("zero west of UTC") << QByteArray("America/New_York") << qint64(0) << "1969-12-31 19:00:00";
        QTest::newRow("UTC") << QByteArray("UTC") << qint64(86399) << "1970-01-01 23:59:59";
    }
    // TZ is set and tzset called so the C library's local time follows the zone. The old value is
    // put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the zone changed for the later rows.
    void localTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, seconds);
        QFETCH(QString, local);
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const QString got = UnixToLocalTime(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        qputenv("TZ", previous);
        tzset();
        QCOMPARE(got, local);
    }

    // Stamps no calendar holds give no date (and no overflow on the way).
    void timeOutOfRange_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lowest 64-bit") << std::numeric_limits<qint64>::min() << false;
        QTest::newRow("highest 64-bit") << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("year 10000") << qint64(253402300800) << false;
        QTest::newRow("year 9999") << qint64(253402300799) << true;
        QTest::newRow("year 1") << qint64(-62135596800) << true;
    }
    void timeOutOfRange()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, valid);
        QCOMPARE(UnixToLocalTime(seconds).isValid(), valid);
    }

    // A register that claims a Z number far past the stored ones is not followed:
    // its answer is refused before anything is stored.
    void farZNumbersRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("highest 64-bit") << "9223372036854775807" << qint64(12) << true;
        // The limit is the stored number plus 100000: with 12 stored, 100012 is accepted and
        // 100013 refused.
        QTest::newRow("just too far") << "100013" << qint64(12) << true;
        QTest::newRow("as far as allowed") << "100012" << qint64(12) << false;
        QTest::newRow("next one") << "13" << qint64(12) << false;
    }
    void farZNumbersRefused()
    {
        QFETCH(QString, id);
        QFETCH(qint64, stored);
        QFETCH(bool, refused);
        // %1 goes in unquoted, so id is a JSON number; the first row puts the qint64 maximum
        // there.
        const QString day = QStringLiteral("{\"id\":%1,\"valid\":1,\"Date\":60,\"STax0\":0,\"STax1\":0,\"STax2\":0,"
                                           "\"STax3\":0,\"STax4\":0,\"SRet0\":0,\"SRet1\":0,\"SRet2\":0,\"SRet3\":0,"
                                           "\"SRet4\":0,\"NChk\":1,\"NRet\":0}")
                                .arg(id);
        ActivityLog log;
        bool refusedDays = false, refusedLatest = false;
        // readNew and latestZ are tried apart, so each must refuse or accept on its own, and both
        // must agree with the row.
        try {
            const FiscalDay::NewDays read = FiscalDay::readNew(day, stored, log);
            QCOMPARE(read.days.size(), 1);
        } catch (const AppError &) {
            refusedDays = true;
        }
        try {
            QCOMPARE(JournalReader::latestZ(day, stored), id.toLongLong());
        } catch (const AppError &) {
            refusedLatest = true;
        }
        QCOMPARE(refusedDays, refused);
        QCOMPARE(refusedLatest, refused);
    }

    void fiscalDay()
    {
        // Sums are kept as the text the register sent, not as numbers: 1.0e2 stays 1.0e2, 0.00
        // keeps its zeros, and the string "7" keeps its quotes.
        const JsonValue days = FiscalDay::parseAnswer(QStringLiteral(
            "{\"id\":3,\"valid\":1,\"Date\":60,\"STax0\":12.50,\"STax1\":0,\"STax2\":1.0e2,\"STax3\":\"7\","
            "\"STax4\":0.00,\"SRet0\":1.10,\"SRet1\":0,\"SRet2\":0,\"SRet3\":0,\"SRet4\":-0.50,\"NChk\":40,\"NRet\":2}"));
        QCOMPARE(days.size(), 1);
        const FiscalDay day = FiscalDay::fromJson(days.at(0));
        QCOMPARE(day.z, 3);
        QCOMPARE(day.date.toSecsSinceEpoch(), 60);
        QCOMPARE(day.sTax[0], QStringLiteral("12.50"));
        QCOMPARE(day.sTax[2], QStringLiteral("1.0e2"));
        QCOMPARE(day.sTax[3], QStringLiteral("\"7\""));
        QCOMPARE(day.sTax[4], QStringLiteral("0.00"));
        QCOMPARE(day.sRet[4], QStringLiteral("-0.50"));
        QCOMPARE(day.nChk, 40);
        QCOMPARE(day.nRet, 2);
    }

    // The answer may be a JSON array, bare objects separated by commas, or empty (no days). A
    // count of -1 marks an answer that must raise AppError.
    void fiscalDayAnswerShapes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("array") << "[{\"id\":1},{\"id\":2}]" << 2;
        QTest::newRow("without brackets") << "{\"id\":1},{\"id\":2},{\"id\":3}" << 3;
        QTest::newRow("not json") << "<html>" << -1;
        QTest::newRow("cut short") << "[{\"id\":1}," << -1;
    }
    void fiscalDayAnswerShapes()
    {
        QFETCH(QString, answer);
        QFETCH(int, count);
        // If a -1 row does not throw, its size is compared with -1 and the row fails.
        try {
            QCOMPARE(FiscalDay::parseAnswer(answer).size(), count);
        } catch (const AppError &) {
            QCOMPARE(count, -1);
        }
    }

    void documents_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("lastStored");
        QTest::addColumn<QString>("stored"); // "error" when the answer must be refused

        // The name carries one more level of backslash escapes inside its JSON text; the expected
        // stored name shows them removed: Milk "Best" 1/2.
        const QString sale = QStringLiteral(
            "{\"DI\":11,\"datetime\":100,\"F\":[{\"S\":{\"code\":42,\"name\":\"Milk \\\\\\\"Best\\\\\\\" 1\\\\/2\",\"qty\":2.000,"
            "\"price\":12.50,\"sum\":25.00,\"tax\":1}},{\"D\":{\"sum\":1.50}},{\"P\":{\"no\":1,\"sum\":20.00}},"
            "{\"P\":{\"no\":4,\"sum\":3.50}},{\"P\":{\"no\":9,\"sum\":1}}]}");
        // Payments go to slots by form number: form 1 (20.00) fills the first slot and form 4
        // (3.50) the fourth, while form 9 has no slot and leaves no trace. D gives the discount.
        // Payment texts keep their zeros, while line numbers print as numbers.
        QTest::newRow("sale with discount and payments")
            << journal(sale) << qint64(0)
            << "11 Фиск.чек t=100 pay=20.00///3.50/ disc=1.50 [42 42 Milk \"Best\" 1/2 2 12.5 25 1]";
        // A return negates qty and sum (2 becomes -2, 10.00 becomes -10) but keeps the price; the
        // tax "B" keeps its JSON quotes.
        QTest::newRow("return negated, price kept")
            << journal(QStringLiteral("{\"DI\":12,\"datetime\":5,\"R\":[{\"S\":{\"code\":7,\"name\":\"A\",\"qty\":2,"
                                      "\"price\":5.00,\"sum\":10.00,\"tax\":\"B\"}}]}"))
            << qint64(0) << "12 Возврат t=5 pay=//// disc=- [7 7 A -2 5 -10 \"B\"]";
        // A return whose quantity is already negative is refused, not negated a second time.
        QTest::newRow("return already negative")
            << journal(QStringLiteral("{\"DI\":12,\"datetime\":5,\"R\":[{\"S\":{\"code\":7,\"name\":\"A\",\"qty\":-2,"
                                      "\"price\":5.00,\"sum\":10.00,\"tax\":1}}]}"))
            << qint64(0) << "error";
        // An IO document is typed Вн/Вд, and its sum fills the first payment slot.
        QTest::newRow("cash in")
            << journal(QStringLiteral("{\"DI\":3,\"datetime\":9,\"IO\":[{\"IO\":{\"sum\":100.00}}]}")) << qint64(0)
            << "3 Вн/Вд t=9 pay=100.00//// disc=-";
        // With IO, F and R in one document, the type comes from R. Form 1 of F (2.00) fills the
        // first slot in place of the IO sum of 100.00.
        QTest::newRow("type order and form 1 over cash sum")
            << journal(QStringLiteral("{\"DI\":4,\"datetime\":9,\"IO\":[{\"IO\":{\"sum\":100.00}}],"
                                      "\"F\":[{\"P\":{\"no\":1,\"sum\":2.00}}],\"R\":[{}]}"))
            << qint64(0) << "4 Возврат t=9 pay=2.00//// disc=-";
        // Documents 5 and 6 are not above the stored 6, so only the mark is written: number 7, the
        // last DI plus one, with the time of the document holding Z1.
        QTest::newRow("none above last stored, mark still written")
            << journal(QStringLiteral("{\"DI\":5,\"datetime\":1},{\"DI\":6,\"datetime\":2,\"Z1\":{}}")) << qint64(6)
            << "7 Z отчёт t=2 pay=//// disc=-";
        // With no DI anywhere the mark is number 1, timed by its Z1 document.
        QTest::newRow("no DI at all: mark 1")
            << journal(QStringLiteral("{\"L\":1},{\"datetime\":30,\"Z1\":{}}")) << qint64(0)
            << "1 Z отчёт t=30 pay=//// disc=-";
        // DI 8 is above the stored 7, so it is stored itself, without a type, and the mark follows
        // as 9.
        QTest::newRow("Z1 on a new document")
            << journal(QStringLiteral("{\"DI\":8,\"datetime\":40,\"Z1\":{}}")) << qint64(7)
            << "8 - t=40 pay=//// disc=- | 9 Z отчёт t=40 pay=//// disc=-";
        // A time no calendar holds, a DI at the top of 64 bits, a negative DI and a missing
        // datetime each refuse the whole answer.
        QTest::newRow("time before any calendar")
            << journal(QStringLiteral("{\"DI\":8,\"datetime\":-9223372036854775808}")) << qint64(0) << "error";
        QTest::newRow("document number past the range")
            << journal(QStringLiteral("{\"DI\":9223372036854775807,\"datetime\":1,\"Z1\":{}}")) << qint64(0) << "error";
        QTest::newRow("negative document number")
            << journal(QStringLiteral("{\"DI\":-1,\"datetime\":1}")) << qint64(0) << "error";
        QTest::newRow("document without datetime")
            << journal(QStringLiteral("{\"DI\":8}")) << qint64(0) << "error";
        // A goods code must be a whole number, so 1.5 is refused, and so is an F that is an object
        // instead of a list.
        QTest::newRow("code not an integer")
            << journal(QStringLiteral("{\"DI\":8,\"datetime\":1,\"F\":[{\"S\":{\"code\":1.5,\"name\":\"A\",\"qty\":1,"
                                      "\"price\":1,\"sum\":1,\"tax\":1}}]}"))
            << qint64(0) << "error";
        QTest::newRow("F not a list")
            << journal(QStringLiteral("{\"DI\":8,\"datetime\":1,\"F\":{}}")) << qint64(0) << "error";
        // A 13-digit code stays exact both as text and as number. The empty name leaves two spaces
        // between the code number and the quantity, and sum 0.00 prints as 0.
        QTest::newRow("big code") << journal(QStringLiteral(
                                         "{\"DI\":2,\"datetime\":0,\"F\":[{\"S\":{\"code\":4820000000017,\"name\":\"\","
                                         "\"qty\":0.125,\"price\":0.01,\"sum\":0.00,\"tax\":0}}]}"))
                                  << qint64(0) << "2 Фиск.чек t=0 pay=//// disc=- [4820000000017 4820000000017  0.125 0.01 0 0]";
    }
    // Each answer that parses must carry Z 7 and at least one document. An AppError from parse or
    // readDocuments turns the result into "error".
    void documents()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, lastStored);
        QFETCH(QString, stored);
        QString got;
        try {
            const EjournAnswer journal = EjournAnswer::parse(answer);
            QCOMPARE(journal.z(), 7);
            QVERIFY(!journal.isEmptyJournal());
            got = describe(journal.readDocuments(lastStored));
        } catch (const AppError &e) {
            got = QStringLiteral("error");
        }
        QCOMPARE(got, stored);
    }

    // Z may come as a number or as a quoted string, and an empty list with blanks inside still
    // counts as empty. Z at the top of 64 bits, a missing Z or ejourn, a non-object and cut-off
    // text all refuse the answer.
    void head_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty list") << "{\"Z\":3,\"ejourn\":[]}" << true << true;
        QTest::newRow("empty list written with blanks") << "{\"Z\":3,\"ejourn\":[ \r\n ]}" << true << true;
        QTest::newRow("documents") << "{\"Z\":\"3\",\"ejourn\":[{}]}" << false << true;
        QTest::newRow("Z past the range") << "{\"Z\":9223372036854775807,\"ejourn\":[]}" << false << false;
        QTest::newRow("no Z") << "{\"ejourn\":[]}" << false << false;
        QTest::newRow("no ejourn") << "{\"Z\":3}" << false << false;
        QTest::newRow("not an object") << "[]" << false << false;
        QTest::newRow("truncated") << "{\"Z\":3,\"ejourn\":[{\"DI\":1" << false << false;
    }
    void head()
    {
        QFETCH(QString, answer);
        QFETCH(bool, empty);
        QFETCH(bool, valid);
        // A valid row must give Z 3; an invalid one must throw before QVERIFY(valid) could fail
        // it.
        try {
            const EjournAnswer journal = EjournAnswer::parse(answer);
            QVERIFY(valid);
            QCOMPARE(journal.z(), 3);
            QCOMPARE(journal.isEmptyJournal(), empty);
        } catch (const AppError &) {
            QVERIFY(!valid);
        }
    }
};

QTEST_GUILESS_MAIN(TestJournalAnswers)
#include "tst_journalanswers.moc"

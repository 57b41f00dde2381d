// Templates are outside input: crafted ones end in a report or a clear
// message, never a crash, a hang or a flood of memory.
#include "ReportFixtures.h"
#include "SalesRows.h"
#include "TemplateText.h"
#include "core/Formats.h"
#include "reports/ReportEngine.h"
#include "reports/TemplateDocument.h"
#include "reports/TemplateReader.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace TemplateText;

namespace
{

// When reading fails, ok stays false, the report has no pages and messages holds the reader's
// error.
struct Prepared {
    bool ok = false;
    PreparedReport report;
    QString messages; // of reading, or of preparing
};

// Reading and preparing write into the same messages string, so a test checks one text whichever
// step failed. Default limits and bindings leave the engine's own defaults in force.
Prepared prepare(const QByteArray &bytes, const ReportLimits &limits = {}, const ReportBindings &bindings = {})
{
    Prepared p;
    ReportTemplate tpl;
    // Returning here leaves ok false and skips preparation.
    if (!TemplateReader::read(bytes, tpl, &p.messages))
        return p;
    p.ok = ReportEngine::prepare(tpl, bindings, p.report, &p.messages, limits);
    return p;
}

// For example, repeated("1", 3, " + ") gives "1 + 1 + 1", and times 0 gives an empty string.
QString repeated(const QString &part, int times, const QString &separator = {})
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << part;
    return parts.join(separator);
}

// Variables V1 = first, Vk = <Vk-1> + <Vk-1>: each reads the one before twice.
Variables doubling(const QString &first, int count)
{
    // With first "1" and count 31, V31 is 2^30 = 1073741824. Expanding every reference afresh
    // would evaluate V1 that many times, so the tests that use this need each variable worked out
    // only once.
    Variables v{{QStringLiteral("V1"), first}};
    for (int k = 2; k <= count; ++k)
        v.append({QStringLiteral("V%1").arg(k), QStringLiteral("<V%1> + <V%1>").arg(k - 1)});
    return v;
}

// For example, band("TfrxChild", "Child1", "Top=\"40\"") gives <TfrxChild Name="Child1"
// Width="718" Top="40"></TfrxChild>.
QString band(const QString &element, const QString &name, const QString &attributes, const QString &content = {})
{
    return QStringLiteral("<%1 Name=\"%2\" Width=\"718\" %3>%4</%1>").arg(element, name, attributes, content);
}

} // namespace

class TestReportBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sets the formats from the C locale, then applies backup and running formats in that order,
    // before any test prepares a report.
    void initTestCase()
    {
        Formats::resetToUserLocale(QLocale::c());
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
    }

    // Refused before any page is laid out, with a message that names the fault.
    void refusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Pago refers to <pago>. The test expects variable names to match regardless of case, so
        // this counts as a self-reference.
        QTest::newRow("variable naming itself in another case")
            << report(title(memo(QStringLiteral("[Pago]"))), {{QStringLiteral("Pago"), QStringLiteral("<pago>")}})
            << QStringLiteral("Переменная Pago ссылается на себя");
        // The cycle reaches A through lowercase <a>. The message shows the names as declared, in
        // the order the loop was found.
        QTest::newRow("variables naming each other")
            << report(title(memo(QStringLiteral("[A]"))), {{QStringLiteral("A"), QStringLiteral("<B> + 1")},
                                                           {QStringLiteral("B"), QStringLiteral("<a> * 2")}})
            << QStringLiteral("Переменные ссылаются друг на друга по кругу: A → B → A");
        // Each Ck reads C(k-1), so C99999 is 99,999 steps from C0. The expected message says the
        // depth limit is 256.
        Variables chain{{QStringLiteral("C0"), QStringLiteral("1")}};
        for (int k = 1; k < 100000; ++k)
            chain.append({QStringLiteral("C%1").arg(k), QStringLiteral("<C%1>").arg(k - 1)});
        QTest::newRow("chain of 100,000 variables")
            << report(title(memo(QStringLiteral("[C99999]"))), chain)
            << QStringLiteral("Переменная C99999 вычисляется через цепочку переменных глубже 256 уровней");
        // This case and the next both build nesting far past 64: 5,000 levels of brackets, or
        // 50,000 unary minus signs.
        QTest::newRow("5,000 nested parentheses")
            << report(title(memo(
                   QStringLiteral("[%1 1 %2]").arg(QString(5000, QLatin1Char('(')), QString(5000, QLatin1Char(')'))))))
            << QStringLiteral("выражение вложено глубже 64 уровней");
        QTest::newRow("50,000 minus signs")
            << report(title(memo(QStringLiteral("[%1 1]").arg(QString(50000, QLatin1Char('-'))))))
            << QStringLiteral("выражение вложено глубже 64 уровней");
        // A title band chains to Child1, and Child1 names itself as its child.
        QTest::newRow("band that is its own child")
            << report(title(memo(QStringLiteral("x")), QStringLiteral("Child=\"Child1\"")) +
                      band(QStringLiteral("TfrxChild"), QStringLiteral("Child1"),
                           QStringLiteral("Top=\"40\" Height=\"20\" Child=\"Child1\"")))
            << QStringLiteral("Бэнд Child1 указан дочерним сам себе");
        // ChildB points back to ChildA by the lowercase name childa, so the circle is only found
        // when names match regardless of case.
        QTest::newRow("child bands in a circle, names in another case")
            << report(title(memo(QStringLiteral("x")), QStringLiteral("Child=\"ChildA\"")) +
                      band(QStringLiteral("TfrxChild"), QStringLiteral("ChildA"),
                           QStringLiteral("Top=\"40\" Height=\"20\" Child=\"ChildB\"")) +
                      band(QStringLiteral("TfrxChild"), QStringLiteral("ChildB"),
                           QStringLiteral("Top=\"70\" Height=\"20\" Child=\"childa\"")))
            << QStringLiteral("Бэнды указаны дочерними друг другу по кругу: ChildA → ChildB → ChildA");
        // One entity of 3,000 characters used 100,000 times.
        QTest::newRow("entities of a DTD")
            << report(
                   title(memo(QStringLiteral("E"))), {},
                   QStringLiteral("<!DOCTYPE TfrxReport [<!ENTITY e \"%1\">]>\n").arg(QString(3000, QLatin1Char('x'))))
                   .replace("Text=\"E\"", QByteArray("Text=\"" + QByteArray("&e;").repeated(100000) + '"'))
            << QStringLiteral("Шаблон отчёта содержит объявления DTD");
        // The root element is inherited and points to a parent file by ParentReport. The expected
        // message names that file.
        QTest::newRow("inherited template")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><inherited Version=\"4.13\" "
                          "ParentReport=\"base.fr3\"><inherited Name=\"Page1\"/></inherited>")
            << QStringLiteral("Шаблон унаследован от шаблона «base.fr3»: наследуемые шаблоны не поддерживаются");
        // 17 MB of text in one memo takes the bytes past the 16 MB limit.
        QTest::newRow("file over 16 MB") << report(title(memo(QString(17 * 1024 * 1024, QLatin1Char('x')))))
                                         << QStringLiteral("Файл шаблона больше 16 МБ");
    }

    // Besides the expected message, the test checks that it has no line break, which means exactly
    // one fault is reported, and that no page was laid out.
    void refusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const Prepared p = prepare(bytes);
        QVERIFY(!p.ok);
        QVERIFY2(p.messages.contains(message), qPrintable(p.messages));
        QVERIFY2(!p.messages.contains(QLatin1Char('\n')), qPrintable(p.messages)); // one fault, one line
        QVERIFY(p.report.pages.empty());
    }

    // Bounded, these prepare: no evaluation goes deep into the stack, each
    // variable is evaluated once for a band, formats and texts stay page-sized.
    void preparedWithinBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // the first text of the report
        QTest::addColumn<int>("texts");    // how many texts it has
        QTest::addColumn<QString>("note"); // in the messages, or empty for none
        // Fifty thousand additions in one expression must not nest like fifty thousand
        // parentheses: the sum prepares and prints 50000.
        QTest::newRow("sum of 50,000 terms")
            << report(title(memo(QLatin1Char('[') + repeated(QStringLiteral("1"), 50000, QStringLiteral(" + ")) +
                                 QLatin1Char(']'))))
            << QStringLiteral("50000") << 1 << QString();
        QTest::newRow("31 variables each reading the one before twice")
            << report(title(memo(QStringLiteral("[V31]"))), doubling(QStringLiteral("1"), 31))
            << QStringLiteral("1073741824") << 1 << QString();
        // Each step doubles the text, so V31 would be 3000 × 2^30 characters. The text is cut to
        // 100000 characters, and the note names the memo.
        QTest::newRow("31 texts each joining the one before twice")
            << report(title(memo(QStringLiteral("[V31]"))),
                      doubling(QLatin1Char('\'') + QString(3000, QLatin1Char('x')) + QLatin1Char('\''), 31))
            << QString(100000, QLatin1Char('x')) << 1 << QStringLiteral("Memo1: текст длиннее 100000 знаков обрезан");
        // RowCount at the largest int is capped at 1000 rows. Line# prints 1 in the first row, and
        // there are 1000 texts in all.
        QTest::newRow("RowCount 2147483647")
            << report(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"),
                           QStringLiteral("Top=\"40\" Height=\"20\" RowCount=\"2147483647\""),
                           memo(QStringLiteral("[Line#]"))))
            << QStringLiteral("1") << 1000
            << QStringLiteral("MasterData1: RowCount 2147483647 ограничен 1000 строками");
        // The width is capped: 251 spaces plus the 4 digits make 255 characters.
        QTest::newRow("format width 2,000,000,000")
            << report(title(memo(QStringLiteral("[1234 #n%2000000000d]"))))
            << QString(251, QLatin1Char(' ')) + QStringLiteral("1234") << 1 << QString();
        // The precision is capped at 64 digits after the point.
        QTest::newRow("format precision 2,000,000,000")
            << report(title(memo(QStringLiteral("[1234 #n%.2000000000f]"))))
            << QStringLiteral("1234.") + QString(64, QLatin1Char('0')) << 1 << QString();
    }

    // An empty note means the messages must be empty too, so any warning fails the case.
    void preparedWithinBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, texts);
        QFETCH(QString, note);
        const Prepared p = prepare(bytes);
        QVERIFY2(p.ok, qPrintable(p.messages));
        const QStringList all = reportTexts(p.report);
        QCOMPARE(all.size(), texts);
        QCOMPARE(all.first(), text);
        if (note.isEmpty())
            QVERIFY2(p.messages.isEmpty(), qPrintable(p.messages));
        else
            QVERIFY2(p.messages.contains(note), qPrintable(p.messages));
    }

    // Past the page limit, or asked to stop, a preparation ends with a message.
    void pageLimitAndStop()
    {
        // A band 1000 high repeated for 1000 rows. The progress test below counts on this being
        // about one page per row, far more than 20.
        const QByteArray pages = report(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"),
                                             QStringLiteral("Top=\"40\" Height=\"1000\" RowCount=\"1000\""),
                                             memo(QStringLiteral("[Line#]"))));
        ReportLimits limits;
        limits.pageLimit = 20;
        Prepared p = prepare(pages, limits);
        QVERIFY(!p.ok);
        // startsWith lets more text follow. The first two lines name the limit of 20 pages and the
        // setting that sets it.
        QVERIFY2(p.messages.startsWith(QStringLiteral("Отчёт превысил предел в 20 стр.: подготовка остановлена\n"
                                                      "Предел задаёт настройка pageLimit раздела [reports]")),
                 qPrintable(p.messages));

        // The callback returns true on its sixth call. The message is compared exactly, so
        // stopping must not also report a page limit.
        int asked = 0;
        // The limit goes back to the default so that only the stop request ends the second run.
        limits.pageLimit = ReportLimits::DefaultPageLimit;
        limits.stopRequested = [&asked] { return ++asked > 5; };
        p = prepare(pages, limits);
        QVERIFY(!p.ok);
        QCOMPARE(p.messages, QStringLiteral("Подготовка отчёта остановлена"));
    }

    // A long preparation tells now and then how far it has come, in rows of
    // the data band being printed.
    void progressIsReported()
    {
        const QByteArray pages = report(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"),
                                             QStringLiteral("Top=\"40\" Height=\"1000\" RowCount=\"1000\""),
                                             memo(QStringLiteral("[Line#]"))));
        QList<std::pair<int, int>> told;
        ReportLimits limits;
        // Asked once a page: a millisecond each makes the preparation last a second.
        limits.stopRequested = [] {
            QThread::msleep(1);
            return false;
        };
        // Each report is recorded as (row, rows).
        limits.progress = [&told](int row, int rows) { told.append({row, rows}); };
        const Prepared p = prepare(pages, limits);
        QVERIFY2(p.ok, qPrintable(p.messages));
        // At least two reports must arrive. Every report gives 1000 as the total, and each row
        // number is greater than the one before.
        QVERIFY(told.size() >= 2);
        for (qsizetype i = 0; i < told.size(); ++i) {
            QCOMPARE(told[i].second, 1000);
            QVERIFY(i == 0 || told[i].first > told[i - 1].first);
        }
    }

    // Detail bands look at their rows once per master row: a template that
    // multiplies rows stops at the limit of rows looked at.
    void rowsLookedAtAreLimited()
    {
        // Three nested data bands of 1000 rows each. The detail rows alone come to 1000 × 1000 =
        // 1,000,000 visits, past the limit of 100000.
        const QByteArray crossed = report(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"),
                                               QStringLiteral("Top=\"40\" Height=\"0\" RowCount=\"1000\"")) +
                                          band(QStringLiteral("TfrxDetailData"), QStringLiteral("DetailData1"),
                                               QStringLiteral("Top=\"80\" Height=\"0\" RowCount=\"1000\"")) +
                                          band(QStringLiteral("TfrxSubdetailData"), QStringLiteral("SubdetailData1"),
                                               QStringLiteral("Top=\"120\" Height=\"0\" RowCount=\"1000\"")));
        ReportLimits limits;
        limits.rowVisitLimit = 100000;
        const Prepared p = prepare(crossed, limits);
        QVERIFY(!p.ok);
        QCOMPARE(p.messages, QStringLiteral("Отчёт перебирает больше 100000 строк данных: подготовка остановлена"));
    }

    // Each missing data set and field is named once, in at most a dozen lines.
    void missingDataNamedOnce()
    {
        // Twenty fields each appear in two memos, and fifteen memos each name a different missing
        // data set.
        QString memos;
        for (int i = 1; i <= 20; ++i)
            for (int twice = 0; twice < 2; ++twice)
                memos +=
                    memo(QStringLiteral("[frxDBDataset1.\"f%1\"]").arg(i), QStringLiteral("M%1_%2").arg(i).arg(twice));
        for (int i = 1; i <= 15; ++i)
            memos += memo(QStringLiteral("[<Missing%1.\"x\">]").arg(i), QStringLiteral("D%1").arg(i));
        ReportBindings bindings;
        // The bound table has only the sales columns and no rows, so f1 to f20 are not among its
        // fields.
        bindings.dataSets.insert(QStringLiteral("frxDBDataset1"), salesRows({}));
        const Prepared p = prepare(report(title(memos)), {}, bindings);
        QVERIFY(!p.ok);
        const QStringList lines = p.messages.split(QLatin1Char('\n'));
        // Twelve lines in all, the last summing up the rest by count, so Missing12 is never named.
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.first(), QStringLiteral("Набор данных «Missing1» не найден"));
        QCOMPARE(lines.last(), QStringLiteral("… и ещё 5"));
        QVERIFY(!p.messages.contains(QStringLiteral("Missing12")));
        // The closing quote keeps Missing10 to Missing15 from matching, so this counts Missing1
        // alone.
        QCOMPARE(p.messages.count(QStringLiteral("Missing1»")), 1);

        // The fields of a data set on one line, each once.
        memos.clear();
        // Each memo names its field twice. The line lists eight names and counts the other 12, so
        // 8 + 12 = 20 and no field is repeated.
        for (int i = 1; i <= 20; ++i)
            memos += memo(QStringLiteral("[frxDBDataset1.\"f%1\"] [frxDBDataset1.\"f%1\"]").arg(i),
                          QStringLiteral("M%1").arg(i));
        const Prepared fields = prepare(report(title(memos)), {}, bindings);
        QCOMPARE(fields.messages,
                 QStringLiteral("Поля набора frxDBDataset1 не найдены: \"f1\", \"f2\", \"f3\", \"f4\", "
                                "\"f5\", \"f6\", \"f7\", \"f8\" и ещё 12"));
    }

    // The designer's reading of a template goes no deeper than templates nest.
    void deeplyNestedElementsAreRefused()
    {
        // Under the page sit an a element and 10,000 nested b elements.
        const QByteArray nested =
            report(title(memo(QStringLiteral("x"))))
                .replace("</TfrxReportPage>", QByteArray("<a>" + QByteArray("<b>").repeated(10000) +
                                                         QByteArray("</b>").repeated(10000) + "</a></TfrxReportPage>"));
        ReportTemplate tpl;
        QString error;
        // TemplateReader accepts the deep nesting, while TemplateDocument refuses it below with a
        // depth limit of 64.
        QVERIFY2(TemplateReader::read(nested, tpl, &error), qPrintable(error));
        TemplateDocument document;
        QVERIFY(!document.load(nested, &error));
        QVERIFY2(error.contains(QStringLiteral("элементы вложены глубже 64 уровней")), qPrintable(error));
    }

    void oversizedFileIsNotRead()
    {
        // resize pads the file with zero bytes, so the content is not a template and the refusal
        // can only come from the size, one byte over MaxFileSize.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.fr3")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(TemplateReader::MaxFileSize + 1));
        file.close();
        ReportTemplate tpl;
        QString error;
        QVERIFY(!TemplateReader::readFile(file.fileName(), tpl, &error));
        // Both readers must give the same full message for the same file.
        QCOMPARE(error, QStringLiteral("Файл шаблона больше 16 МБ: такой шаблон не открывается"));
        TemplateDocument document;
        QVERIFY(!document.loadFile(file.fileName(), &error));
        QCOMPARE(error, QStringLiteral("Файл шаблона больше 16 МБ: такой шаблон не открывается"));
    }
};

QTEST_GUILESS_MAIN(TestReportBounds)
#include "tst_reportbounds.moc"

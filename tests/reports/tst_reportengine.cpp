/*
 * Tests preparation on fixture templates found under the ORNETA_FIXTURES directory, with
 * formatting fixed by initTestCase before any test runs. Most tests bind data to
 * ReportEngine::prepare through prepareFixture: sales rows from salesBindings, user values through
 * userValue, or a Z-report table. They then compare the texts in the order they were placed, and
 * sometimes page counts and item rectangles. Report is tested both with a template file that does
 * not exist and with no file loaded. The displayFormats tests call ReportFormat::format directly
 * with a TemplateFormat built from each row.
 */
#include "ReportFixtures.h"
#include "SalesRows.h"
#include "core/Formats.h"
#include "reports/Report.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFormat.h"
#include "reports/TemplateReader.h"

#include <QtTest>

namespace
{

// Binds the hand-made lines under the data set name frxDBDataset1.
ReportBindings salesBindings(const QList<SaleLine> &lines)
{
    ReportBindings b;
    b.dataSets.insert(QStringLiteral("frxDBDataset1"), salesRows(lines));
    return b;
}

// errors holds only what preparation reports. Reading failures go to qWarning instead.
struct Prepared {
    bool ok = false;
    PreparedReport report;
    QString errors;
};

// A file that does not read only warns, and the engine still runs on the empty template. The test
// then fails on its comparisons instead of here.
Prepared prepareFixture(const QString &name, const ReportBindings &bindings)
{
    Prepared p;
    ReportTemplate tpl;
    QString error;
    if (!TemplateReader::readFile(fixture(name), tpl, &error))
        qWarning() << error;
    p.ok = ReportEngine::prepare(tpl, bindings, p.report, &p.errors);
    return p;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Formats::resetToUserLocale(QLocale::c());
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
    }

    void fieldsVariablesAndExpressions()
    {
        // Both lines have sum_pr 25: milk is 1 × 25 and bread is 2 × 12.5, which is why 25 shows
        // up on both lines.
        const Prepared p = prepareFixture(
            QStringLiteral("field.fr3"),
            salesBindings({{101, QStringLiteral("Молоко"), 1, 25}, {102, QStringLiteral("Хлеб"), 2, 12.5}}));
        QVERIFY2(p.ok, qPrintable(p.errors));
        QCOMPARE(reportTexts(p.report),
                 (QStringList{QStringLiteral("Продажи: мало"), QStringLiteral("1"), QStringLiteral("Молоко / 25"),
                              QStringLiteral("25"), QStringLiteral("2"), QStringLiteral("Хлеб / 25"),
                              QStringLiteral("25")}));
    }

    void groupsWithFooterSumsAndSummary()
    {
        // Code 1 totals 1 × 10 + 1 × 5.5 = 15.50. Code 2 totals 2 × 3.5 = 7.00, and the running
        // total is 22.50. The summary counts all 3 lines.
        const Prepared p =
            prepareFixture(QStringLiteral("group.fr3"), salesBindings({{1, QStringLiteral("A"), 1, 10},
                                                                       {1, QStringLiteral("B"), 1, 5.5},
                                                                       {2, QStringLiteral("C"), 2, 3.5}}));
        QVERIFY2(p.ok, qPrintable(p.errors));
        QCOMPARE(
            reportTexts(p.report),
            (QStringList{QStringLiteral("Код 1"), QStringLiteral("A"), QStringLiteral("B"),
                         QStringLiteral("Группа: 15.50; нараст.: 15.50"), QStringLiteral("Код 2"), QStringLiteral("C"),
                         QStringLiteral("Группа: 7.00; нараст.: 22.50"), QStringLiteral("Итого 3 строк: 22.50")}));
    }

    void pageBreaksWithPageNumbers()
    {
        // Ten lines, each with quantity 1 and price 1.
        QList<SaleLine> lines;
        for (int i = 1; i <= 10; ++i)
            lines.append({double(i), QStringLiteral("товар %1").arg(i), 1, 1});
        const Prepared p = prepareFixture(QStringLiteral("pages.fr3"), salesBindings(lines));
        QVERIFY2(p.ok, qPrintable(p.errors));
        QCOMPARE(p.report.pages.size(), size_t(2));
        const QStringList first = pageTexts(p.report.pages[0]);
        const QStringList second = pageTexts(p.report.pages[1]);
        // 60 mm paper, 5 mm margins, a 20 px header and footer: seven 20 px rows fit.
        QCOMPARE(first.size(), 1 + 7 + 1);
        QCOMPARE(first.first(), QStringLiteral("Шапка"));
        QCOMPARE(first.last(), QStringLiteral("Страница 1 из 2"));
        QCOMPARE(second.first(), QStringLiteral("Шапка"));
        // Seven rows fit on the first page, so the second page starts with the eighth.
        QCOMPARE(second.at(1), QStringLiteral("товар 8"));
        QCOMPARE(second.last(), QStringLiteral("Страница 2 из 2"));
        // The footer sits at the bottom of the printable area.
        const ReportItem &footer = p.report.pages[0].items.back();
        // The printable area ends 5 mm above the 60 mm paper edge. The 20 px footer's top sits 20
        // px above that, after millimetres are turned into pixels with ReportPixelsPerMm.
        QCOMPARE(footer.rect.top(), (60 - 5) * ReportPixelsPerMm - 20);
    }

    void commaDecimalsAndLoneAmpersand()
    {
        // This fixture needs no data.
        const Prepared p = prepareFixture(QStringLiteral("comma-decimal.fr3"), {});
        QVERIFY2(p.ok, qPrintable(p.errors));
        const std::vector<ReportItem> &items = p.report.pages.at(0).items;
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[0].text, QStringLiteral("Заголовок & итог"));
        // The expected positions are a millimetre offset converted with ReportPixelsPerMm plus a
        // fractional pixel offset.
        QCOMPARE(items[0].rect,
                 QRectF(12.5 * ReportPixelsPerMm + 7.55906, 7.5 * ReportPixelsPerMm + 3.5, 100.25, 18.89765));
        QCOMPARE(items[1].text, QStringLiteral("строка 1"));
        QCOMPARE(items[2].text, QStringLiteral("строка 2"));
        // Consecutive rows are 10.5 px apart.
        QCOMPARE(items[2].rect.top() - items[1].rect.top(), 10.5);
        QCOMPARE(items[1].rect.top(), 7.5 * ReportPixelsPerMm + 22.67718);
    }

    // What is not printed is named once, each feature with its count of objects.
    void unsupportedPartsAreListed()
    {
        // Skipped features leave ok true. Each feature is listed once, with its count of objects,
        // in a single line.
        const Prepared p = prepareFixture(QStringLiteral("unsupported.fr3"), {});
        QVERIFY2(p.ok, qPrintable(p.errors));
        QCOMPARE(reportTexts(p.report), QStringList{QStringLiteral("Остаётся & печатается")});
        QCOMPARE(p.errors, QStringLiteral("пропущено: сценарий (OnBeforePrint, OnAfterData, 4 объекта); "
                                          "запросы к базе данных (1); штрихкод (1); диаграмма (1); "
                                          "форматированный текст (2); вложенный отчёт (1); диалоговое окно (1)"));
    }

    void userDataSetFields()
    {
        ReportBindings b;
        const QHash<QString, QString> values{{QStringLiteral("ZmyDate1"), QStringLiteral("14-12-26")},
                                             {QStringLiteral("ZmyDate2"), QStringLiteral("31-12-26")},
                                             {QStringLiteral("NmyDate1"), QStringLiteral("01-01-16")},
                                             {QStringLiteral("NmyDate2"), QStringLiteral("15-12-26")}};
        // The lambda holds its own copy of values. QHash::value gives an empty string for any
        // other name, which produces the two empty fields at the end of the expected text.
        b.userValue = [values](const QString &name) { return values.value(name); };
        const Prepared p = prepareFixture(QStringLiteral("userdata.fr3"), b);
        QVERIFY2(p.ok, qPrintable(p.errors));
        // Names are compared exactly; anything else is empty.
        QCOMPARE(reportTexts(p.report), QStringList{QStringLiteral("14-12-26|31-12-26|01-01-16|15-12-26||")});
    }

    void unknownDataSetsAndFieldsFail()
    {
        // Against an empty sales table, both the unknown field and the unknown data set are named,
        // and preparation fails.
        const Prepared p = prepareFixture(QStringLiteral("unknown-field.fr3"), salesBindings({}));
        QVERIFY(!p.ok);
        QVERIFY2(p.errors.contains(QStringLiteral("Поле frxDBDataset1.\"no_such\" не найдено")), qPrintable(p.errors));
        QVERIFY2(p.errors.contains(QStringLiteral("«frxDBDataset9» не найден")), qPrintable(p.errors));
    }

    void brokenFileIsReported()
    {
        ReportTemplate tpl;
        QString error;
        // A truncated document must fail with a message that is not empty.
        QVERIFY(!TemplateReader::read("<?xml version=\"1.0\" standalone=\"no\"?><TfrxReport><TfrxReportPage>", tpl,
                                      &error));
        QVERIFY(!error.isEmpty());
        // Loading a template that does not exist does not stop prepare from succeeding; the result
        // simply has no pages.
        Report report;
        report.loadFromFile(fixture(QStringLiteral("no-such-template.fr3")));
        QVERIFY(report.prepare({}));
        QCOMPARE(report.prepared().pages.size(), size_t(0));
    }

    void builtInLayoutListsZReports()
    {
        // Fourteen columns, of which the row below fills only the first five.
        auto z = std::make_shared<ReportTable>(QStringList{
            QStringLiteral("z"), QStringLiteral("data_z"), QStringLiteral("NChk"), QStringLiteral("NRet"),
            QStringLiteral("STax0"), QStringLiteral("STax1"), QStringLiteral("STax2"), QStringLiteral("STax3"),
            QStringLiteral("STax4"), QStringLiteral("SRet0"), QStringLiteral("SRet1"), QStringLiteral("SRet2"),
            QStringLiteral("SRet3"), QStringLiteral("SRet4")});
        z->appendRow({7, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), 12, 1, QStringLiteral("120.50")});
        ReportBindings b;
        b.dataSets.insert(QStringLiteral("frxDBDataset4"), z);
        // Without a loaded file, the Report uses its built-in layout, which prints the Z table on
        // a landscape 297 × 210 page.
        Report report;
        QVERIFY2(report.prepare(b), qPrintable(report.errorText()));
        QCOMPARE(report.prepared().pages.size(), size_t(1));
        QCOMPARE(report.prepared().pages[0].paperMm, QSizeF(297, 210));
        const QStringList t = reportTexts(report.prepared());
        QCOMPARE(t.first(), QStringLiteral("Report"));
        QVERIFY(t.contains(QStringLiteral("SRet4")));
        // The text value 120.50 prints unchanged, while the date prints in the dd-MM-yy form.
        QVERIFY(t.contains(QStringLiteral("120.50")));
        QVERIFY(t.contains(QStringLiteral("01-12-26")));
        QCOMPARE(t.last(), QStringLiteral("Page 1"));
    }

    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        const QDateTime when(QDate(2026, 12, 14), QTime(9, 7, 5));
        // Thousands are grouped with a no-break space, U+00A0.
        QTest::newRow("%2.2n groups thousands") << QVariant(1234567.5) << int(TemplateFormat::Numeric) << "%2.2n"
                                                << ""
                                                << "1\u00A0234\u00A0567.50";
        QTest::newRow("%2.2f fixed, negative") << QVariant(-3.0) << int(TemplateFormat::Numeric) << "%2.2f"
                                               << ""
                                               << "-3.00";
        // The separator column replaces the decimal point with a comma.
        QTest::newRow("%2.2f with comma") << QVariant(1.5) << int(TemplateFormat::Numeric) << "%2.2f"
                                          << ","
                                          << "1,50";
        // %d drops the fraction, so 12.7 gives 12 and not 13.
        QTest::newRow("%d truncates") << QVariant(12.7) << int(TemplateFormat::Numeric) << "%d"
                                      << ""
                                      << "12";
        QTest::newRow("text around") << QVariant(5.0) << int(TemplateFormat::Numeric) << "Итого: %2.2m"
                                     << ""
                                     << "Итого: 5.00";
        // A string that reads as a number is formatted like one.
        QTest::newRow("number as text") << QVariant(QStringLiteral("120.5")) << int(TemplateFormat::Numeric) << "%2.2n"
                                        << ""
                                        << "120.50";
        // Here the comma groups thousands and the point is the decimal.
        QTest::newRow("FormatFloat #,##0.00") << QVariant(1234.5) << int(TemplateFormat::Numeric) << "#,##0.00"
                                              << ""
                                              << "1,234.50";
        QTest::newRow("FormatFloat 0.000") << QVariant(2.0) << int(TemplateFormat::Numeric) << "0.000"
                                           << ""
                                           << "2.000";
        QTest::newRow("date pattern") << QVariant(when) << int(TemplateFormat::DateTime) << "dd.mm.yyyy"
                                      << ""
                                      << "14.12.2026";
        // In these patterns mm is the month and nn is the minutes.
        QTest::newRow("date and time") << QVariant(when) << int(TemplateFormat::DateTime) << "dd.mm.yy hh:nn"
                                       << ""
                                       << "14.12.26 09:07";
        // The pattern lists the word for false and then the word for true, so true takes the
        // second.
        QTest::newRow("boolean") << QVariant(true) << int(TemplateFormat::Boolean) << "нет,да"
                                 << ""
                                 << "да";
        QTest::newRow("plain number") << QVariant(12.5) << int(TemplateFormat::Text) << ""
                                      << ""
                                      << "12.5";
        // With the Text kind, a date-time prints as dd-MM-yy hh:mm:ss.
        QTest::newRow("plain date-time") << QVariant(when) << int(TemplateFormat::Text) << ""
                                         << ""
                                         << "14-12-26 09:07:05";
        // A string that is not a number passes through unchanged.
        QTest::newRow("not a number stays")
            << QVariant(QStringLiteral("abc")) << int(TemplateFormat::Numeric) << "%2.2n"
            << ""
            << "abc";
    }

    void displayFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, pattern);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        TemplateFormat format;
        // The kind is stored as an int in the data column and converted back to
        // TemplateFormat::Kind here.
        format.kind = TemplateFormat::Kind(kind);
        format.pattern = pattern;
        format.decimalSeparator = separator;
        QCOMPARE(ReportFormat::format(value, format), expected);
    }
};

QTEST_GUILESS_MAIN(TestReportEngine)
#include "tst_reportengine.moc"

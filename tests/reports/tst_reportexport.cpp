#include "ReportFixtures.h"
#include "RtfText.h"
#include "SalesRows.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "goods/WorkbookSheet.h"
#include "goods/XlsxReader.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"
#include "reports/RtfWriter.h"
#include "reports/TemplateReader.h"
#include "reports/XlsxReportWriter.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<SaleLine> sales(int count)
{
    QList<SaleLine> lines;
    for (int i = 1; i <= count; ++i)
        lines.append({double(100 + i), QStringLiteral("Товар №%1 «сорт»").arg(i), i * 0.5, 25});
    return lines;
}

PreparedReport prepared(int rows)
{
    ReportTemplate tpl;
    QString error;
    if (!TemplateReader::readFile(fixture(QStringLiteral("export.fr3")), tpl, &error))
        qWarning() << error;
    ReportBindings bindings;
    bindings.dataSets.insert(QStringLiteral("frxDBDataset1"), salesRows(sales(rows)));
    PreparedReport report;
    if (!ReportEngine::prepare(tpl, bindings, report, &error))
        qWarning() << error;
    return report;
}

QStringList pageTexts(const ReportPage &page, ReportItem::Region region)
{
    QStringList out;
    for (const ReportItem &item : page.items)
        if (item.kind == ReportItem::Text && item.region == region)
            out << item.text;
    return out;
}

// The texts of a section as the paragraphs they were written in.
QStringList paragraphs(const QString &text)
{
    QStringList out = text.split(QLatin1Char('\n'));
    out.removeAll(QString());
    return out;
}

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Formats::resetToUserLocale(QLocale::c());
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
    }

    void rtfKeepsPagesTextsHeadersAndFooters()
    {
        const PreparedReport report = prepared(30);
        QCOMPARE(report.pages.size(), size_t(3));
        const QByteArray rtf = RtfWriter::toRtf(report, QStringLiteral("Отчёт"));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        for (char c : rtf)
            QVERIFY2(uchar(c) < 0x80, "RTF must be 7-bit");

        const QList<RtfSection> sections = rtfSections(rtf);
        QCOMPARE(sections.size(), 3);
        for (int p = 0; p < 3; ++p) {
            const ReportPage &page = report.pages[size_t(p)];
            QCOMPARE(paragraphs(sections[p].body), pageTexts(page, ReportItem::Body));
            QCOMPARE(paragraphs(sections[p].header), pageTexts(page, ReportItem::PageHeader));
            QCOMPARE(paragraphs(sections[p].footer), pageTexts(page, ReportItem::PageFooter));
            QCOMPARE(paragraphs(sections[p].footer), QStringList{QStringLiteral("Страница %1 из 3").arg(p + 1)});
        }
        QCOMPARE(paragraphs(sections[0].body).first(), QStringLiteral("Продажи «Ромашка» & Ко"));
        QCOMPARE(paragraphs(sections[0].header), (QStringList{QStringLiteral("Название"), QStringLiteral("Кол-во"),
                                                              QStringLiteral("Сумма")}));
        QVERIFY(sections[0].body.contains(QStringLiteral("Товар №1 «сорт»")));
        QVERIFY(sections[2].body.contains(QStringLiteral("Итого")));
        // The paper and margins of the template: 148 x 105 mm landscape, 8 and 6 mm.
        QVERIFY(rtf.contains("\\pgwsxn8391\\pghsxn5953\\marglsxn454\\margrsxn454\\margtsxn340\\margbsxn340\\lndscpsxn"));
        QVERIFY(rtf.contains("{\\*\\generator \\u1056?\\u1056?\\u1054? \\u171?\\u1054?\\u1056?\\u1053?\\u1045?"
                             "\\u1058?\\u1040?\\u187?;}"));
    }

    void xlsxLaysPagesOnCellsWithNumbers()
    {
        const PreparedReport report = prepared(30);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.xlsx"));
        QString error;
        QVERIFY2(XlsxReportWriter::write(report, path, QStringLiteral("Отчёт"), &error), qPrintable(error));

        XlsxReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("Отчёт")});
        WorkbookSheet sheet;
        QVERIFY2(reader.readSheet(0, sheet), qPrintable(reader.errorString()));
        // Columns from the left edges 0, 260 and 360 of the table.
        QCOMPARE(sheet.columnCount(), 3);

        QList<QStringList> rows;
        for (const QStringList &row : sheet.rows)
            if (!row.join(QString()).isEmpty())
                rows << row;
        QCOMPARE(rows[0][0], QStringLiteral("Продажи «Ромашка» & Ко"));
        QCOMPARE(rows[1], (QStringList{QStringLiteral("Название"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")}));
        // The page shows "1.500" and "12.50": the cells hold the numbers.
        QCOMPARE(rows[3], (QStringList{QStringLiteral("Товар №2 «сорт»"), QStringLiteral("1"), QStringLiteral("25")}));
        QCOMPARE(rows[4], (QStringList{QStringLiteral("Товар №3 «сорт»"), QStringLiteral("1.5"),
                                       QStringLiteral("37.5")}));
        // Every page brings its header and footer; the total closes the last one.
        QCOMPARE(rows.count(rows[1]), 3);
        QCOMPARE(rows.last()[1], QStringLiteral("Страница 3 из 3"));
        QCOMPARE(rows[rows.size() - 2], (QStringList{QStringLiteral("Итого"), QString(), QStringLiteral("5812.5")}));
        int names = 0;
        for (const QStringList &row : rows)
            names += row[0].startsWith(QStringLiteral("Товар")) ? 1 : 0;
        QCOMPARE(names, 30);
    }

    void savePromptsForNameAndReportsFailure_data()
    {
        QTest::addColumn<ReportExport::Format>("format");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("rtf") << ReportExport::Format::Rtf << QStringLiteral("Отчёт (14-12-26).rtf");
        QTest::newRow("xlsx") << ReportExport::Format::Xlsx << QStringLiteral("Отчёт (14-12-26).xlsx");
        QTest::newRow("pdf") << ReportExport::Format::Pdf << QStringLiteral("Отчёт (14-12-26).pdf");
    }

    void savePromptsForNameAndReportsFailure()
    {
        QFETCH(ReportExport::Format, format);
        QFETCH(QString, proposed);
        const PreparedReport report = prepared(3);
        const QDate day(2026, 12, 14);
        QTemporaryDir dir;

        RecordingPrompts cancelled;
        QVERIFY(!ReportExport::saveWithPrompt(report, format, cancelled, day));
        QCOMPARE(cancelled.prompts.size(), 1);
        QCOMPARE(cancelled.prompts[0].kind, RecordingPrompts::Prompt::SaveFile);
        QCOMPARE(cancelled.prompts[0].fileName, proposed);

        // A name typed without the extension gets it.
        RecordingPrompts saved;
        saved.fileAnswers << dir.filePath(QStringLiteral("итог"));
        QVERIFY(ReportExport::saveWithPrompt(report, format, saved, day));
        QVERIFY(saved.messages().isEmpty());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("итог.") + ReportExport::extension(format))).size() > 0);

        // A place that cannot be written to: the user is told and the old file stays.
        const QString blocked = dir.filePath(QStringLiteral("missing/отчёт.") + ReportExport::extension(format));
        RecordingPrompts failed;
        failed.fileAnswers << blocked;
        QVERIFY(!ReportExport::saveWithPrompt(report, format, failed, day));
        QCOMPARE(failed.messages().size(), 1);
        QCOMPARE(failed.messages()[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(failed.messages()[0].text.contains(blocked));
    }
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"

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

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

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

PreparedReport preparedFrom(const ReportTemplate &tpl, const QList<SaleLine> &lines)
{
    ReportBindings bindings;
    bindings.dataSets.insert(QStringLiteral("frxDBDataset1"), salesRows(lines));
    PreparedReport report;
    QString error;
    if (!ReportEngine::prepare(tpl, bindings, report, &error))
        qWarning() << error;
    return report;
}

// Writes the report as a workbook in `dir` and opens it: the file's path, or
// empty (with a warning) when either failed.
QString writeWorkbook(const PreparedReport &report, const QTemporaryDir &dir, XlsxReader &reader)
{
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QString error;
    if (!XlsxReportWriter::write(report, path, QStringLiteral("Отчёт"), &error)) {
        qWarning() << error;
        return {};
    }
    if (!reader.open(path)) {
        qWarning() << reader.errorString();
        return {};
    }
    return path;
}

// One part of a workbook file as text.
QString workbookPart(const QString &path, const QString &part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    unzip.waitForFinished(60000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// Row number (from 1) to height in points, as a sheet part declares them.
QMap<int, double> rowHeights(const QString &sheetXml)
{
    QMap<int, double> heights;
    static const QRegularExpression row(QStringLiteral("<row r=\"(\\d+)\"[^>]*? ht=\"([0-9.]+)\""));
    for (const QRegularExpressionMatch &m : row.globalMatch(sheetXml))
        heights.insert(m.captured(1).toInt(), m.captured(2).toDouble());
    return heights;
}

// The table rows of a part that hold text (not the rows that only make room).
QList<QStringList> textRows(const RtfPart &part)
{
    QList<QStringList> rows;
    for (const QStringList &row : part.rows)
        if (!row.join(QString()).isEmpty())
            rows << row;
    return rows;
}

// The texts of a section as the paragraphs they were written in.
QStringList paragraphs(const QString &text)
{
    QStringList out = text.split(QLatin1Char('\n'));
    out.removeAll(QString());
    return out;
}

} // namespace

class TestReportExport : public QObject
{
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
            QStringList body = pageTexts(page, ReportItem::Body);
            QStringList header = pageTexts(page, ReportItem::PageHeader);
            if (p == 0) {
                // Below the report title the column titles flow with the page.
                body = QStringList{body.first()} + header + body.mid(1);
                header.clear();
            }
            QCOMPARE(paragraphs(sections[p].body.text), body);
            QCOMPARE(paragraphs(sections[p].header.text), header);
            QCOMPARE(paragraphs(sections[p].footer.text), pageTexts(page, ReportItem::PageFooter));
            QCOMPARE(paragraphs(sections[p].footer.text), QStringList{QStringLiteral("Страница %1 из 3").arg(p + 1)});
        }
        QCOMPARE(paragraphs(sections[0].body.text).first(), QStringLiteral("Продажи «Ромашка» & Ко"));
        // The third page repeats the second one's header.
        QVERIFY(sections[1].header.written);
        QVERIFY(!sections[2].header.written);
        QCOMPARE(paragraphs(sections[1].header.text),
                 (QStringList{QStringLiteral("Название"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")}));
        QVERIFY(sections[0].body.text.contains(QStringLiteral("Товар №1 «сорт»")));
        QVERIFY(sections[2].body.text.contains(QStringLiteral("Итого")));
        // The paper and side margins of the template: 148 x 105 mm landscape, 8 mm.
        QVERIFY(rtf.contains("\\pgwsxn8391\\pghsxn5953\\marglsxn454\\margrsxn454"));
        QVERIFY(rtf.contains("\\lndscpsxn"));
        QVERIFY(rtf.contains("{\\*\\generator \\'d0\\'d0\\'ce \\'ab\\'ce\\'d0\\'cd\\'c5\\'d2\\'c0\\'bb;}"));
    }

    // Each report page is a page of the document, each band line a table row
    // whose cells are the line's memos; nothing is a drawing object.
    void rtfIsPagesOfTableRows()
    {
        const PreparedReport report = prepared(14);
        QCOMPARE(report.pages.size(), size_t(2));
        const QByteArray rtf = RtfWriter::toRtf(report, QStringLiteral("Отчёт"));
        QVERIFY(!rtf.contains("\\shp"));
        QCOMPARE(rtf.count("\\sect\n") + 1, 2);
        QCOMPARE(rtf.count("\\sbkpage"), 2);
        const QList<RtfSection> sections = rtfSections(rtf);
        QCOMPARE(sections.size(), 2);
        int line = 0;
        for (int p = 0; p < 2; ++p) {
            QList<QStringList> rows;
            for (const QStringList &row : textRows(sections[p].body))
                if (row.first().startsWith(QStringLiteral("Товар")))
                    rows << row;
            for (const QStringList &row : rows) {
                ++line;
                const SaleLine sale = sales(14)[line - 1];
                QCOMPARE(row, (QStringList{sale.name, QString::number(sale.qty, 'f', 3),
                                           QString::number(sale.qty * sale.price, 'f', 2)}));
            }
            QCOMPARE(textRows(sections[p].footer), QList<QStringList>{{QStringLiteral("Страница %1 из 2").arg(p + 1)}});
        }
        QCOMPARE(line, 14);
        QCOMPARE(textRows(sections[0].body)[0], QStringList{QStringLiteral("Продажи «Ромашка» & Ко")});
        const QStringList titles{QStringLiteral("Название"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")};
        QVERIFY(sections[0].body.rows.contains(titles));
        QCOMPARE(textRows(sections[1].header), QList<QStringList>{titles});
        QVERIFY(sections[1].body.rows.contains(QStringList{QStringLiteral("Итого"), QStringLiteral("1\u00A0312.50")}));
    }

    // What no table row can hold (a text over another, an upright line, a box)
    // becomes a positioned frame; a slanted line has no form without drawing
    // objects and is left out.
    void rtfPlacesOverlapsInFrames()
    {
        ReportTemplate tpl;
        QString error;
        QVERIFY2(TemplateReader::readFile(fixture(QStringLiteral("overlap.fr3")), tpl, &error), qPrintable(error));
        const PreparedReport report = preparedFrom(tpl, {});
        const QByteArray rtf = RtfWriter::toRtf(report, QStringLiteral("Отчёт"));
        QVERIFY(!rtf.contains("\\shp"));
        QCOMPARE(rtf.count("\\posx"), 3);
        const QList<RtfSection> sections = rtfSections(rtf);
        QCOMPARE(textRows(sections[0].body), QList<QStringList>{{QStringLiteral("Шапка")}});
        QCOMPARE(paragraphs(sections[0].body.text), (QStringList{QStringLiteral("Шапка"), QStringLiteral("Поверх")}));
        // The covering text keeps its place on the page: 10 mm margins, then 100
        // pixels right and 10 down, 200 by 18 pixels.
        QVERIFY(rtf.contains("\\phpg\\posx2067\\pvpg\\posy717\\absw3000\\absh-270"));
    }

    void xlsxLaysPagesOnCellsWithNumbers()
    {
        const PreparedReport report = prepared(30);
        QTemporaryDir dir;
        XlsxReader reader;
        QVERIFY(!writeWorkbook(report, dir, reader).isEmpty());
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
        QCOMPARE(rows[4],
                 (QStringList{QStringLiteral("Товар №3 «сорт»"), QStringLiteral("1.5"), QStringLiteral("37.5")}));
        // Every page brings its header and footer; the total closes the last one.
        QCOMPARE(rows.count(rows[1]), 3);
        QCOMPARE(rows.last()[1], QStringLiteral("Страница 3 из 3"));
        QCOMPARE(rows[rows.size() - 2], (QStringList{QStringLiteral("Итого"), QString(), QStringLiteral("5812.5")}));
        int names = 0;
        for (const QStringList &row : rows)
            names += row[0].startsWith(QStringLiteral("Товар")) ? 1 : 0;
        QCOMPARE(names, 30);
    }

    // Rows are as high as the band lines they hold: the end of a page leaves no
    // row stretched over its blank space.
    void xlsxRowsAreAsHighAsTheirBands()
    {
        const PreparedReport report = prepared(30);
        QTemporaryDir dir;
        XlsxReader reader;
        const QString path = writeWorkbook(report, dir, reader);
        QVERIFY(!path.isEmpty());
        WorkbookSheet sheet;
        QVERIFY(reader.readSheet(0, sheet));
        const QString xml = workbookPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QMap<int, double> heights = rowHeights(xml);
        // Rows of the sheet's default height carry no height of their own.
        static const QRegularExpression defaultHeight(QStringLiteral("defaultRowHeight=\"([0-9.]+)\""));
        const double standard = defaultHeight.match(xml).captured(1).toDouble();
        QCOMPARE(standard, 15.0);
        int checked = 0;
        for (int r = 0; r < sheet.rows.size(); ++r) {
            const QString first = sheet.rows[r].value(0);
            // Data lines and the total are 20 pixels high: 15 points.
            if (first.startsWith(QStringLiteral("Товар")) || first == QStringLiteral("Итого")) {
                QVERIFY2(qAbs(heights.value(r + 1, standard) - 15) < 0.01, qPrintable(first));
                ++checked;
            }
        }
        QCOMPARE(checked, 31);
        // Nothing is higher than the highest band line, the 22-pixel title.
        for (double h : heights)
            QVERIFY2(h <= 22 * 0.75 + 0.01, qPrintable(QString::number(h)));
    }

    // A sheet holds at most 1,000 pages; the rest go on over further sheets and
    // every page starts at a page break.
    void xlsxSplitsLongReportsOverSheets()
    {
        ReportTemplate tpl;
        QString error;
        QVERIFY2(TemplateReader::readFile(fixture(QStringLiteral("page-per-line.fr3")), tpl, &error),
                 qPrintable(error));
        const PreparedReport report = preparedFrom(tpl, sales(2500));
        QCOMPARE(report.pages.size(), size_t(2500));
        QTemporaryDir dir;
        XlsxReader reader;
        const QString path = writeWorkbook(report, dir, reader);
        QVERIFY(!path.isEmpty());
        QCOMPARE(reader.sheetNames(),
                 (QStringList{QStringLiteral("Отчёт"), QStringLiteral("Отчёт (2)"), QStringLiteral("Отчёт (3)")}));
        static const QRegularExpression pageBreak(QStringLiteral("<brk id=\"(\\d+)\""));
        const QList<int> pages{1000, 1000, 500};
        for (int s = 0; s < 3; ++s) {
            WorkbookSheet sheet;
            QVERIFY(reader.readSheet(s, sheet));
            QCOMPARE(sheet.rows.size(), pages[s]);
            QCOMPARE(sheet.rows.first().value(0), QStringLiteral("Товар №%1 «сорт»").arg(s * 1000 + 1));
            // A break above every page but the sheet's first.
            QList<int> breaks;
            const QString xml = workbookPart(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1));
            for (const QRegularExpressionMatch &m : pageBreak.globalMatch(xml))
                breaks << m.captured(1).toInt();
            QCOMPARE(breaks.size(), pages[s] - 1);
            for (int b = 0; b < breaks.size(); ++b)
                QCOMPARE(breaks[b], b + 1);
        }
    }

    // A total too wide for its 64-pixel column is narrowed, never cut: the PDF
    // draws every digit inside the box, the RTF sets it condensed, the workbook
    // holds the number in a cell that shrinks to fit. Dates are date values, and
    // sums hold what they show.
    void wideNumbersComeOutWhole()
    {
        ReportTemplate tpl;
        QString error;
        QVERIFY2(TemplateReader::readFile(fixture(QStringLiteral("narrow.fr3")), tpl, &error), qPrintable(error));
        const PreparedReport report = preparedFrom(tpl, {{12345678901234, QStringLiteral("Сыр"), 0.1, 55175144.9},
                                                         {7, QStringLiteral("Хлеб"), 0.2, 0, QStringLiteral("1"),
                                                          QDateTime(QDate(2026, 12, 15), QTime(9, 30))}});
        QCOMPARE(report.pages.size(), size_t(1));
        const QString total = QStringLiteral("5\u00A0517\u00A0514.49");
        int narrowed = 0;
        for (const ReportItem &item : report.pages[0].items)
            if (item.text == total || item.text == QStringLiteral("12345678901234")) {
                QVERIFY(item.textScale < 1);
                ++narrowed;
            }
        QCOMPARE(narrowed, 3);
        QTemporaryDir dir;

        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QString pdf = dir.filePath(QStringLiteral("narrow.pdf"));
            QVERIFY2(ReportExport::write(report, ReportExport::Format::Pdf, pdf, &error), qPrintable(error));
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
            text.waitForFinished(60000);
            const QString words = QString::fromUtf8(text.readAllStandardOutput());
            static const QRegularExpression word(
                QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
            // The sum column runs from 10 mm + 210 px to 10 mm + 274 px; in points:
            const double left = (10 * 96 / 25.4 + 210) * 0.75, right = (10 * 96 / 25.4 + 274) * 0.75;
            QStringList inBox;
            for (const QRegularExpressionMatch &m : word.globalMatch(words))
                if (m.captured(1).toDouble() >= left - 0.5 && m.captured(2).toDouble() <= right + 0.5)
                    inBox << m.captured(3);
            QCOMPARE(inBox.join(QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' ')),
                     QStringLiteral("5 517 514.49 0.00 5 517 514.49"));
            QVERIFY2(words.contains(QStringLiteral(">12345678901234<")), qPrintable(words));
        }

        const QByteArray rtf = RtfWriter::toRtf(report, QStringLiteral("Отчёт"));
        const QList<RtfSection> sections = rtfSections(rtf);
        QVERIFY(sections[0].body.rows.contains(
            QStringList{QStringLiteral("Наличные"), QString(), QStringLiteral("0.300"), total}));
        static const QRegularExpression condensed(QStringLiteral("\\\\charscalex(\\d+) 5\\\\~517\\\\~514.49"));
        const QRegularExpressionMatch scaled = condensed.match(QString::fromLatin1(rtf));
        QVERIFY2(scaled.hasMatch() && scaled.captured(1).toInt() < 100, rtf.constData());

        XlsxReader reader;
        const QString xlsx = writeWorkbook(report, dir, reader);
        QVERIFY(!xlsx.isEmpty());
        WorkbookSheet sheet;
        QVERIFY(reader.readSheet(0, sheet));
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.rows[0].value(0), QStringLiteral("12345678901234"));
        QCOMPARE(sheet.rows[0].value(3), QStringLiteral("5517514.49"));
        QCOMPARE(sheet.rows[2].value(2), QStringLiteral("0.3")); // 0.1 + 0.2 as shown, without float noise
        QCOMPARE(sheet.rows[2].value(3), QStringLiteral("5517514.49"));
        // 15.12.2026 09:30 as a date value: days since 1899-12-30 and the time.
        QCOMPARE(sheet.rows[1].value(1).toDouble(), 46371 + 9.5 / 24);
        const QString styles = workbookPart(xlsx, QStringLiteral("xl/styles.xml"));
        QVERIFY2(styles.contains(QStringLiteral("formatCode=\"dd.mm.yyyy hh:mm\"")), qPrintable(styles));
        QVERIFY2(styles.contains(QStringLiteral("shrinkToFit=\"1\"")), qPrintable(styles));
    }

    void savePromptsForNameAndReportsFailure_data()
    {
        QTest::addColumn<ReportExport::Format>("format");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QByteArray>("start"); // how a file of the format begins
        QTest::newRow("rtf") << ReportExport::Format::Rtf << QStringLiteral("Отчёт (14-12-26).rtf")
                             << QByteArray("{\\rtf1");
        QTest::newRow("xlsx") << ReportExport::Format::Xlsx << QStringLiteral("Отчёт (14-12-26).xlsx")
                              << QByteArray("PK\x03\x04");
        QTest::newRow("pdf") << ReportExport::Format::Pdf << QStringLiteral("Отчёт (14-12-26).pdf")
                             << QByteArray("%PDF-");
    }

    void savePromptsForNameAndReportsFailure()
    {
        QFETCH(ReportExport::Format, format);
        QFETCH(QString, proposed);
        QFETCH(QByteArray, start);
        const PreparedReport report = prepared(3);
        const QDate day(2026, 12, 14);
        QTemporaryDir dir;

        RecordingPrompts cancelled;
        QVERIFY(ReportExport::askPath(format, cancelled, dir.path(), day).isEmpty());
        QCOMPARE(cancelled.prompts.size(), 1);
        QCOMPARE(cancelled.prompts[0].kind, RecordingPrompts::Prompt::SaveFile);
        QCOMPARE(cancelled.prompts[0].text, dir.path()); // the dialog opens in the folder given
        QCOMPARE(cancelled.prompts[0].fileName, proposed);

        // A name typed without the extension gets it.
        RecordingPrompts saved;
        saved.fileAnswers << dir.filePath(QStringLiteral("итог"));
        const QString path = ReportExport::askPath(format, saved, dir.path(), day);
        QCOMPARE(path, dir.filePath(QStringLiteral("итог.") + ReportExport::extension(format)));
        QString error;
        QVERIFY2(ReportExport::write(report, format, path, &error), qPrintable(error));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith(start));

        // A place that cannot be written to: the failure names it.
        const QString blocked = dir.filePath(QStringLiteral("missing/отчёт.") + ReportExport::extension(format));
        QVERIFY(!ReportExport::write(report, format, blocked, &error));
        QVERIFY(error.contains(blocked));

        // Stopped after its first page: no file, and an existing one stays as it was.
        const QString again = dir.filePath(QStringLiteral("снова.") + ReportExport::extension(format));
        int pages = 0;
        QVERIFY(!ReportExport::write(report, format, again, &error, [&] { return ++pages < 1; }));
        QCOMPARE(pages, 1);
        QVERIFY(error.contains(QStringLiteral("остановлено")));
        QVERIFY(!QFileInfo::exists(again));
        QVERIFY(!ReportExport::write(report, format, path, &error, [] { return false; }));
        QVERIFY(written.seek(0) && written.readAll().startsWith(start));
    }
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"

// Each feature a printed report depends on, from a small template of its own,
// comes out alike in the preview (the prepared pages, drawn), the PDF, the RTF
// and the workbook.
#include "ReportFixtures.h"
#include "RtfText.h"
#include "SalesRows.h"
#include "core/Formats.h"
#include "goods/WorkbookSheet.h"
#include "goods/XlsxReader.h"
#include "reports/PageRenderer.h"
#include "reports/PdfExport.h"
#include "reports/ReportEngine.h"
#include "reports/RtfWriter.h"
#include "reports/XlsxReportWriter.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Lets ReportBindings travel in a QTest data column and come back through QFETCH; the data-driven
// tests below will not compile without it.
Q_DECLARE_METATYPE(ReportBindings)

namespace
{

// Used to turn the PDF text's no-break spaces into plain ones and to build totals that are grouped
// with a no-break space.
const QChar NoBreakSpace(0x00A0);

// Runs a tool, waits up to a minute and returns only its standard output as UTF-8. Standard error
// is dropped, so a tool that fails shows up as missing or short text in the checks that follow.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One report in the four forms the user sees it in.
struct Outputs {
    PreparedReport report;
    // Collects what the template reader and the engine report. Every test expects it to be empty,
    // so any note from either step fails the test and is printed.
    QString messages;
    QString pdf; // the PDF's text, runs of blanks as one
    // Kept so that tests can run further tools on the file (word boxes, page rendering, image
    // listing).
    QString pdfPath;
    QByteArray rtf;
    // The RTF parsed into sections, one for each printed page, each with its header, body and
    // footer.
    QList<RtfSection> rtfSections;
    QList<QStringList> sheet; // the workbook's first sheet, row by row
    // Kept so that tests can read the workbook's raw parts (sheet XML, styles) with unzip.
    QString xlsxPath;

    // Joins the header, body and footer of every section in page order, with no separator. A
    // containment check then finds a text in any region of any page.
    QString rtfText() const
    {
        QString out;
        for (const RtfSection &s : rtfSections)
            out += s.header.text + s.body.text + s.footer.text;
        return out;
    }
    // Puts every cell of every row on a line of its own, so a text is found inside a single cell
    // whatever its column.
    QString sheetText() const
    {
        QStringList cells;
        for (const QStringList &row : sheet)
            cells << row;
        return cells.join(QLatin1Char('\n'));
    }
    // The page drawn as the preview draws it, one pixel per report pixel.
    QImage previewImage(int page) const
    {
        // The image has the page's size in report pixels, so item rectangles can be used directly
        // as pixel coordinates.
        QImage image(report.pages[size_t(page)].sizePx().toSize(), QImage::Format_RGB32);
        // 3780 dots per metre is 96 per inch (3780 × 0.0254 ≈ 96), the same resolution that
        // pdftoppm is given in highlight(). The same pixel is then checked in both images.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        // The RGB32 buffer starts uninitialised. Filling it white gives the page background that
        // the blank-strip and fill checks compare against.
        image.fill(Qt::white);
        QPainter painter(&image);
        PageRenderer::paintPage(painter, report, page);
        return image;
    }
};

// Reads the fixture, prepares it and writes all three files into dir. It returns early only when
// reading or preparing fails, leaving the messages set and the outputs empty. Later failures only
// print a warning, so the tests catch them as missing text.
Outputs outputs(const QString &fixtureName, const ReportBindings &bindings, const QTemporaryDir &dir)
{
    Outputs o;
    ReportTemplate tpl;
    if (!TemplateReader::readFile(fixture(fixtureName), tpl, &o.messages))
        return o;
    // A failed prepare leaves report and all outputs empty; the caller's check on messages reports
    // why.
    if (!ReportEngine::prepare(tpl, bindings, o.report, &o.messages))
        return o;
    QString error;
    o.pdfPath = dir.filePath(fixtureName + QStringLiteral(".pdf"));
    if (!PdfExport::write(o.report, o.pdfPath, QStringLiteral("Отчёт"), &error))
        qWarning() << error;
    // -layout keeps the words of a printed line on one text line, so a memo such as "Товар:
    // Молоко" can be matched as a whole.
    o.pdf = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), o.pdfPath, QStringLiteral("-")});
    o.pdf.replace(NoBreakSpace, QLatin1Char(' '));
    // Runs of spaces and tabs that the layout adds between columns are collapsed to one space.
    // Expected strings therefore need only single spaces.
    o.pdf.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    o.rtf = RtfWriter::toRtf(o.report, QStringLiteral("Отчёт"));
    o.rtfSections = rtfSections(o.rtf);
    o.xlsxPath = dir.filePath(fixtureName + QStringLiteral(".xlsx"));
    XlsxReader reader;
    WorkbookSheet sheet;
    // The steps short-circuit, so a failed write skips opening and reading. The sheet then stays
    // without rows.
    if (!XlsxReportWriter::write(o.report, o.xlsxPath, QStringLiteral("Отчёт"), &error) || !reader.open(o.xlsxPath) ||
        !reader.readSheet(0, sheet))
        qWarning() << error << reader.errorString();
    // Only the first sheet is taken; tests here expect short reports that fit on it.
    o.sheet = sheet.rows;
    return o;
}

// The words of the PDF's text with their boxes, in points.
struct PdfWord {
    // Box edges in PDF points, as pdftotext -bbox reports them, with y growing downwards.
    double xMin, yMin, xMax, yMax;
    QString text;
};
// Restricts pdftotext to one page with -f and -l and parses its word boxes. The pattern needs the
// four attributes in the order xMin, yMin, xMax, yMax; a word that does not match is silently
// skipped.
QList<PdfWord> pdfWords(const QString &pdf, int page = 1)
{
    const QString xml =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                        "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> out;
    for (const QRegularExpressionMatch &m : word.globalMatch(xml))
        out.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble(), m.captured(5)});
    return out;
}

// unzip -p writes one member of the archive to standard output, so any workbook part can be read
// as text without unpacking.
QString zipPart(const QString &path, const QString &part)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
}

// Binds the lines under the dataset name that the fixtures' bands refer to.
ReportBindings sales(const QList<SaleLine> &lines)
{
    ReportBindings b;
    b.dataSets.insert(QStringLiteral("frxDBDataset1"), salesRows(lines));
    return b;
}

// Two plain lines: quantities 1 and 2, sums 25 and 25.
const QList<SaleLine> TwoLines{{101, QStringLiteral("Молоко"), 1, 25}, {102, QStringLiteral("Хлеб"), 2, 12.5}};

// Receipts 1 to 3 (2 has no lines), their lines, and the marks of line 1.
ReportBindings receiptsWithLines()
{
    // Starts from two sales lines only to get the line table's field names and values.
    ReportBindings b = sales({{101, QStringLiteral("Молоко"), 1, 25}, {102, QStringLiteral("Хлеб"), 2, 12.5}});
    // A new table with the same fields, so the rows can be rewritten before they are bound.
    auto lines = std::make_shared<ReportTable>(b.dataSets.value(QStringLiteral("frxDBDataset1"))->fieldNames());
    const auto &all = *b.dataSets.value(QStringLiteral("frxDBDataset1"));
    for (int row = 0; row < all.rowCount(); ++row) {
        QVariantList values;
        for (int field = 0; field < all.fieldNames().size(); ++field)
            values << all.value(row, field);
        values[2] = row == 0 ? 1 : 3; // di_chek: the receipt of the line
        lines->appendRow(values);
    }
    // Replaces the table bound by sales() with the rewritten one under the same name.
    b.dataSets.insert(QStringLiteral("frxDBDataset1"), lines);
    // The master dataset: one row for each receipt, keyed by the same di_chek field as the lines.
    auto receipts = std::make_shared<ReportTable>(QStringList{QStringLiteral("di_chek")});
    for (int r : {1, 2, 3})
        receipts->appendRow({r});
    b.dataSets.insert(QStringLiteral("frxDBDataset3"), receipts);
    auto marks = std::make_shared<ReportTable>(QStringList{QStringLiteral("pr"), QStringLiteral("mark")});
    // Both marks have pr 1, so both belong under the first line.
    marks->appendRow({1, QStringLiteral("A")});
    marks->appendRow({1, QStringLiteral("B")});
    b.dataSets.insert(QStringLiteral("frxDBDataset4"), marks);
    return b;
}

} // namespace

// Each test prepares one small fixture and checks the same feature in the prepared pages and in
// the PDF, RTF and workbook built from them.
class TestReportFeatures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the formats to the C locale, so that expected dates and numbers do not depend on
        // the machine's locale.
        Formats::resetToUserLocale(QLocale::c());
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
        // A skip in initTestCase skips every test, which is wanted here: each of them shells out
        // to these tools.
        for (const char *tool : {"pdftotext", "pdftoppm", "pdfimages", "unzip"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("poppler-utils and unzip are needed; scripts/setup installs them");
    }

    // What prints and what does not, in each of the four forms.
    void textsInEveryOutput_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<ReportBindings>("bindings");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("absent");
        // Plain memo text with a field inside it; nothing is expected to be missing.
        QTest::newRow("Memo.Text") << "memo-text.fr3" << sales(TwoLines)
                                   << QStringList{QStringLiteral("Товар: Молоко"), QStringLiteral("Товар: Хлеб")}
                                   << QStringList{};
        // A hidden memo and a hidden band must leave no trace, while the row count still counts
        // both lines.
        QTest::newRow("Visible=\"False\"")
            << "visible.fr3" << sales(TwoLines) << QStringList{QStringLiteral("Видно"), QStringLiteral("Строк: 2")}
            << QStringList{QStringLiteral("Скрыто"), QStringLiteral("Бэнд скрыт")};
        // Uses the master and detail tables from receiptsWithLines(). Receipt 2 has no lines and
        // must not print its heading.
        QTest::newRow("TfrxSubdetailData, Filter, PrintIfDetailEmpty")
            << "detail.fr3" << receiptsWithLines()
            << QStringList{QStringLiteral("Чек 1"),   QStringLiteral("Молоко"), QStringLiteral("Марка A"),
                           QStringLiteral("Марка B"), QStringLiteral("Чек 3"),  QStringLiteral("Хлеб")}
            << QStringList{QStringLiteral("Чек 2")};
        // A quantity of -1 at price 25 gives a sum of -25, which the highlight condition must hide
        // while the name still prints.
        QTest::newRow("Highlight hides a negative sum")
            << "highlight.fr3" << sales({{101, QStringLiteral("Возврат"), -1, 25}})
            << QStringList{QStringLiteral("Возврат")} << QStringList{QStringLiteral("-25")};
    }

    // Every text in printed must be found in all four forms, and every text in absent in none. The
    // failure message names the form that broke.
    void textsInEveryOutput()
    {
        QFETCH(QString, fixture);
        QFETCH(ReportBindings, bindings);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, absent);
        QTemporaryDir dir;
        const Outputs o = outputs(fixture, bindings, dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        // The preview is checked through the prepared report's texts, not the rendered image.
        const QString preview = reportTexts(o.report).join(QLatin1Char('\n'));
        for (const QString &text : printed) {
            QVERIFY2(preview.contains(text), qPrintable(text + QStringLiteral(" not in the preview")));
            QVERIFY2(o.pdf.contains(text), qPrintable(text + QStringLiteral(" not in the PDF:\n") + o.pdf));
            QVERIFY2(o.rtfText().contains(text), qPrintable(text + QStringLiteral(" not in the RTF")));
            QVERIFY2(o.sheetText().contains(text), qPrintable(text + QStringLiteral(" not in the workbook")));
        }
        for (const QString &text : absent) {
            QVERIFY2(!preview.contains(text), qPrintable(text));
            QVERIFY2(!o.pdf.contains(text), qPrintable(text));
            QVERIFY2(!o.rtfText().contains(text), qPrintable(text));
            QVERIFY2(!o.sheetText().contains(text), qPrintable(text));
        }
    }

    // A stretched band grows to its longest text and moves what follows; the
    // memo stretched to the band's height reaches its new bottom.
    void stretchedBand()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("Очень длинное название товара номер один");
        const Outputs o = outputs(QStringLiteral("stretch.fr3"),
                                  sales({{101, name, 1, 25}, {102, QStringLiteral("Хлеб"), 1, 5}}), dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        // Four items: the name and sum of the first row, then the same two for the second row.
        const std::vector<ReportItem> &items = o.report.pages.at(0).items;
        QCOMPARE(items.size(), size_t(4));
        const QRectF nameBox = items[0].rect, sumBox = items[1].rect, nextRow = items[2].rect;
        // More than 40 pixels means the long name took more than two 20-pixel design lines.
        QVERIFY2(nameBox.height() > 40, qPrintable(QString::number(nameBox.height())));
        QCOMPARE(sumBox.height(), nameBox.height());
        // The second row starts exactly where the stretched row ends, so nothing overlaps.
        QCOMPARE(nextRow.top(), nameBox.bottom());
        QCOMPARE(nextRow.height(), 20.0); // a short name: the design height
        // Every word is printed; nothing runs into the next row.
        for (const QString &word : name.split(QLatin1Char(' ')))
            QVERIFY2(o.pdf.contains(word), qPrintable(word));
        QVERIFY(o.rtfText().contains(name));
        QVERIFY(o.sheetText().contains(name));
        // The RTF row and the sheet row are as high as the stretched band.
        static const QRegularExpression rowHeight(QStringLiteral("\\\\trrh-(\\d+)"));
        int tallest = 0;
        for (const QRegularExpressionMatch &m : rowHeight.globalMatch(QString::fromLatin1(o.rtf)))
            tallest = std::max(tallest, m.captured(1).toInt());
        // A report pixel is 15 twips (1440 per inch over 96 pixels), so a 45-pixel band must give
        // \trrh-675.
        QCOMPARE(tallest, int(std::lround(nameBox.height() * 15)));
        const QString sheetXml = zipPart(o.xlsxPath, QStringLiteral("xl/worksheets/sheet1.xml"));
        static const QRegularExpression firstRow(QStringLiteral("<row r=\"1\"[^>]*? ht=\"([0-9.]+)\""));
        // Sheet heights are in points (pixel × 0.75). Both sides are scaled by 100 and rounded to
        // avoid float noise: a 45-pixel band gives 33.75 points, and 3375 on each side.
        QCOMPARE(std::lround(firstRow.match(sheetXml).captured(1).toDouble() * 100),
                 std::lround(nameBox.height() * 75));
    }

    // A memo as wide as its text is not narrowed.
    void autoWidth()
    {
        QTemporaryDir dir;
        // The fixture needs no data, so no bindings are passed.
        const Outputs o = outputs(QStringLiteral("autowidth.fr3"), {}, dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        const ReportItem &item = o.report.pages.at(0).items.at(0);
        QVERIFY2(item.rect.width() > 80, qPrintable(QString::number(item.rect.width())));
        // A scale of exactly 1 means the writer did not condense the text at all.
        QCOMPARE(item.textScale, 1.0f);
        const QList<PdfWord> words = pdfWords(o.pdfPath);
        // The memo's three words, each as a separate PDF word.
        QCOMPARE(words.size(), 3);
        // As wide as the memo is on the page (in points), not squeezed into 10 pixels.
        QVERIFY(words.last().xMax - words.first().xMin > (item.rect.width() - 6) * 0.75);
        // In the RTF at most the spare that office suites need.
        static const QRegularExpression condensed(QStringLiteral("\\\\charscalex(\\d+)"));
        // Any condensing in the RTF must stay at 90 percent or wider.
        for (const QRegularExpressionMatch &m : condensed.globalMatch(QString::fromLatin1(o.rtf)))
            QVERIFY(m.captured(1).toInt() >= 90);
        QCOMPARE(o.sheet.value(0).value(0), QStringLiteral("Ширина по тексту"));
    }

    // Where the condition holds, the quantity is red on yellow, in every output.
    void highlight()
    {
        QTemporaryDir dir;
        const Outputs o = outputs(QStringLiteral("highlight.fr3"), sales(TwoLines), dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        const std::vector<ReportItem> &items = o.report.pages.at(0).items;
        // Two rows of three items each. Index 1 is the first row's quantity (1) and index 4 the
        // second row's (2), the one the condition marks.
        QCOMPARE(items.size(), size_t(6));
        const ReportItemStyle &plain = o.report.styles[size_t(items[1].style)];
        const ReportItemStyle &marked = o.report.styles[size_t(items[4].style)];
        QCOMPARE(items[4].text, QStringLiteral("2"));
        QVERIFY(!plain.fill.isValid());
        QCOMPARE(marked.fill, QColor(255, 255, 0));
        QCOMPARE(marked.font.color, QColor(255, 0, 0));
        // Preview and PDF: the cell is filled yellow.
        const QPoint inCell = items[4].rect.bottomRight().toPoint() - QPoint(3, 3);
        QCOMPARE(o.previewImage(0).pixelColor(inCell), QColor(255, 255, 0));
        // At 96 dpi one PDF pixel is one report pixel, so the item's rectangle addresses the same
        // cell. -singlefile names the output page.png.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             o.pdfPath, dir.filePath(QStringLiteral("page"))});
        const QImage pdfPage(dir.filePath(QStringLiteral("page.png")));
        QCOMPARE(pdfPage.pixelColor(inCell), QColor(255, 255, 0));
        // The first row's quantity is not marked, so its cell stays white.
        QCOMPARE(pdfPage.pixelColor(items[1].rect.bottomRight().toPoint() - QPoint(3, 3)), QColor(Qt::white));
        // RTF: yellow and red in the colour table, the cell filled with it.
        const QString rtf = QString::fromLatin1(o.rtf);
        // Captures the colour table's entries, which are separated by semicolons.
        static const QRegularExpression colors(QStringLiteral("\\{\\\\colortbl;([^}]*)\\}"));
        const QStringList table = colors.match(rtf).captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The table starts with an empty default entry that SkipEmptyParts drops. Adding 1 turns a
        // list position into the RTF colour number.
        const qsizetype yellow = table.indexOf(QStringLiteral("\\red255\\green255\\blue0")) + 1;
        const qsizetype red = table.indexOf(QStringLiteral("\\red255\\green0\\blue0")) + 1;
        QVERIFY(yellow > 0 && red > 0);
        // \clcbpat sets a cell's background to a colour-table number.
        QVERIFY(rtf.contains(QStringLiteral("\\clcbpat%1").arg(yellow)));
        // The red foreground must apply to the run that holds the cell text "2".
        QVERIFY(QRegularExpression(QStringLiteral("\\\\cf%1[^ ]* 2\\\\cell").arg(red)).match(rtf).hasMatch());
        // Workbook: a yellow fill and a red font among the cell formats.
        const QString styles = zipPart(o.xlsxPath, QStringLiteral("xl/styles.xml"));
        // Workbook colours are ARGB: FF opaque, then red, green and blue.
        QVERIFY2(styles.contains(QStringLiteral("rgb=\"FFFFFF00\"")), qPrintable(styles));
        QVERIFY2(styles.contains(QStringLiteral("rgb=\"FFFF0000\"")), qPrintable(styles));
    }

    // A date repeated by the rows below it prints once.
    void suppressRepeated()
    {
        QTemporaryDir dir;
        // Two rows share the first day; the third moves to the next.
        const QDateTime day(QDate(2026, 12, 14), QTime(9, 0)), next(QDate(2026, 12, 15), QTime(9, 0));
        const Outputs o = outputs(QStringLiteral("suppress.fr3"),
                                  sales({{1, QStringLiteral("А"), 1, 1, QStringLiteral("1"), day},
                                         {2, QStringLiteral("Б"), 1, 1, QStringLiteral("1"), day},
                                         {3, QStringLiteral("В"), 1, 1, QStringLiteral("1"), next}}),
                                  dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        // The second row prints only its name, because its date repeats the one above it.
        QCOMPARE(reportTexts(o.report),
                 (QStringList{QStringLiteral("14.12.2026"), QStringLiteral("А"), QStringLiteral("Б"),
                              QStringLiteral("15.12.2026"), QStringLiteral("В")}));
        // In both the PDF and the RTF text each date appears exactly once.
        for (const QString &text : {o.pdf, o.rtfText()}) {
            QCOMPARE(text.count(QStringLiteral("14.12.2026")), 1);
            QCOMPARE(text.count(QStringLiteral("15.12.2026")), 1);
        }
        // The workbook holds the dates as date values: the second row has none.
        QCOMPARE(o.sheet.size(), 3);
        // Date serial 46370 is 14.12.2026, plus 9/24 of a day for 09:00.
        QCOMPARE(o.sheet[0].value(0).toDouble(), 46370 + 9 / 24.0);
        // The suppressed date leaves the cell empty, not a repeated value.
        QCOMPARE(o.sheet[1].value(0), QString());
        QCOMPARE(o.sheet[2].value(0).toDouble(), 46371 + 9 / 24.0);
    }

    // A group heading that would stand alone at the foot of page 1 goes to
    // page 2 with its first row; a group kept together goes there whole.
    void headingKeptWithItsRows_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<ReportBindings>("bindings");
        QTest::addColumn<QStringList>("firstPage"); // the texts of page 1
        QTest::addColumn<QString>("heading");       // the first text of page 2
        // Page 1 keeps only the title; the heading moves with its first row.
        QTest::newRow("heading with its first row")
            << "keep-with-data.fr3" << sales(TwoLines) << QStringList{QStringLiteral("Заголовок")}
            << QStringLiteral("Группа 101");
        // Group 102 has three rows and does not fit below group 101's total, so the whole group
        // starts page 2.
        QTest::newRow("KeepTogether") << "keep-together.fr3"
                                      << sales({{101, QStringLiteral("Молоко"), 1, 1},
                                                {102, QStringLiteral("Хлеб"), 1, 1},
                                                {102, QStringLiteral("Сыр"), 1, 1},
                                                {102, QStringLiteral("Вода"), 1, 1}})
                                      << QStringList{QStringLiteral("Заголовок"), QStringLiteral("Группа 101"),
                                                     QStringLiteral("Молоко"), QStringLiteral("Итого 1")}
                                      << QStringLiteral("Группа 102");
    }

    void headingKeptWithItsRows()
    {
        QFETCH(QString, fixture);
        QFETCH(ReportBindings, bindings);
        QFETCH(QStringList, firstPage);
        QFETCH(QString, heading);
        QTemporaryDir dir;
        const Outputs o = outputs(fixture, bindings, dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        QCOMPARE(o.report.pages.size(), size_t(2));
        QStringList pageOne;
        // Collects every item on page 1, headers and footers included, in drawing order.
        for (const ReportItem &item : o.report.pages[0].items)
            pageOne << item.text;
        QCOMPARE(pageOne, firstPage);
        QCOMPARE(o.report.pages[1].items.at(0).text, heading);
        // Page 1 only, so the check below cannot see the heading on page 2.
        const QString pdfPageOne =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), o.pdfPath, QStringLiteral("-")});
        QVERIFY2(!pdfPageOne.contains(heading), qPrintable(pdfPageOne));
        QVERIFY(pdfPageOne.contains(firstPage.last()));
        QCOMPARE(o.rtfSections.size(), 2);
        QVERIFY(!o.rtfSections[0].body.text.contains(heading));
        QVERIFY(o.rtfSections[0].body.text.contains(firstPage.last()));
        // Trimmed because the section body may open with a paragraph break before its first text.
        QVERIFY(o.rtfSections[1].body.text.trimmed().startsWith(heading));
        // In the workbook the page break stands right above the heading.
        const QString sheetXml = zipPart(o.xlsxPath, QStringLiteral("xl/worksheets/sheet1.xml"));
        static const QRegularExpression firstBreak(QStringLiteral("<brk id=\"(\\d+)\""));
        // Only the first break matters: both fixtures give two pages.
        const int breakRow = firstBreak.match(sheetXml).captured(1).toInt();
        // The sheet rows are indexed from 0, so index breakRow is the row just below the break's
        // row id.
        QCOMPARE(o.sheet.value(breakRow).value(0), heading);
    }

    // The shipped report by goods never leaves a group heading at the foot of a
    // page, also where a group is longer than a page.
    void shippedGroupsKeepTheirHeadings()
    {
        QList<SaleLine> lines;
        // 120 goods codes. Every ninth code gets 70 lines, which is meant to run over a page. The
        // others get code % 7 + 1 lines, from 1 to 7.
        for (int code = 1; code <= 120; ++code)
            for (int i = 0; i < (code % 9 == 0 ? 70 : code % 7 + 1); ++i)
                lines.append({double(code), QStringLiteral("товар %1").arg(code), 1, 1});
        ReportTemplate tpl;
        QString messages;
        // The shipped template is read from the report folder that lies relative to the fixtures
        // directory named in the environment.
        QVERIFY(TemplateReader::readFile(
            qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/../../Report/RepGr.fr3"), tpl, &messages));
        PreparedReport report;
        QVERIFY2(ReportEngine::prepare(tpl, sales(lines), report, &messages), qPrintable(messages));
        // More than 20 pages ensures that many page ends fall inside or between groups.
        QVERIFY(report.pages.size() > 20);
        int headings = 0;
        for (const ReportPage &page : report.pages) {
            QString last;
            for (const ReportItem &item : page.items)
                if (item.region == ReportItem::Body && item.kind == ReportItem::Text)
                    last = item.text;
            // The last body text of a page must not be a group heading.
            QVERIFY2(!last.startsWith(QStringLiteral("Код ")), qPrintable(last));
            for (const ReportItem &item : page.items)
                headings += item.text.startsWith(QStringLiteral("Код ")) ? 1 : 0;
        }
        // Each of the 120 groups prints its heading exactly once, with none dropped or repeated.
        QCOMPARE(headings, 120);
    }

    // An embedded picture is drawn in the preview and the PDF and embedded in
    // the RTF and the workbook.
    void embeddedPicture()
    {
        QTemporaryDir dir;
        const Outputs o = outputs(QStringLiteral("picture.fr3"), {}, dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        // The picture is stored once in the report, and items refer to it.
        QCOMPARE(o.report.pictures.size(), size_t(1));
        const ReportItem &logo = o.report.pages.at(0).items.at(0);
        QCOMPARE(logo.kind, ReportItem::Picture);
        // The fixture's picture is red at its centre.
        QCOMPARE(o.previewImage(0).pixelColor(logo.rect.center().toPoint()), QColor(255, 0, 0));
        // pdfimages lists the embedded image with its width and height of 8 pixels.
        QVERIFY(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), o.pdfPath})
                    .contains(QStringLiteral(" 8     8 ")));
        // 600 twips is 40 report pixels (600 / 15): the 8-pixel PNG is stretched to its box.
        QVERIFY(o.rtf.contains("{\\pict\\pngblip\\picw8\\pich8\\picwgoal600\\pichgoal600"));
        QVERIFY(run(QStringLiteral("unzip"), {QStringLiteral("-l"), o.xlsxPath})
                    .contains(QStringLiteral("xl/media/image1.png")));
        QVERIFY(o.sheetText().contains(QStringLiteral("Логотип")));
    }

    // A total in a narrow wrapping box is one unit: grouped with a no-break
    // space, on one line, narrowed to fit, never split.
    void numberIsOneUnit()
    {
        QTemporaryDir dir;
        const Outputs o =
            outputs(QStringLiteral("number-wrap.fr3"),
                    sales({{1, QStringLiteral("Сыр"), 1, 240000}, {2, QStringLiteral("Хлеб"), 1, 652.11}}), dir);
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages));
        // 240000 + 652.11, grouped with a no-break space.
        const QString total = QStringLiteral("240") + NoBreakSpace + QStringLiteral("652.11");
        const ReportItem *item = nullptr;
        for (const ReportItem &i : o.report.pages.at(0).items)
            if (i.text == total)
                item = &i;
        QVERIFY(item);
        QVERIFY(item->textScale < 1);
        // PDF: every digit inside the box, on one line.
        const double left = (10 * 96 / 25.4) * 0.75, right = (10 * 96 / 25.4 + 60) * 0.75;
        QStringList inBox;
        // The distinct tops of the number's words; a single value means one line.
        QSet<double> lines;
        for (const PdfWord &w : pdfWords(o.pdfPath))
            if (w.text.contains(QStringLiteral("240")) || w.text.contains(QStringLiteral("652"))) {
                QVERIFY2(w.xMin >= left - 0.5 && w.xMax <= right + 0.5, qPrintable(w.text));
                inBox << w.text;
                lines.insert(w.yMin);
            }
        QCOMPARE(inBox.join(QLatin1Char(' ')).replace(NoBreakSpace, QLatin1Char(' ')), QStringLiteral("240 652.11"));
        QCOMPARE(lines.size(), 1);
        // RTF: a no-break space, set condensed.
        QVERIFY(o.rtf.contains("240\\~652.11"));
        // One or two digits mean condensing below 100 percent.
        QVERIFY(QRegularExpression(QStringLiteral("\\\\charscalex([0-9]{1,2}) 240\\\\~652\\.11"))
                    .match(QString::fromLatin1(o.rtf))
                    .hasMatch());
        QVERIFY(o.rtfSections[0].body.text.contains(total));
        // Workbook: the number as a value, grouped by its format, shrunk to fit.
        QVERIFY(o.sheetText().contains(QStringLiteral("240652.11")));
        const QString styles = zipPart(o.xlsxPath, QStringLiteral("xl/styles.xml"));
        QVERIFY2(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")), qPrintable(styles));
        QVERIFY2(styles.contains(QStringLiteral("shrinkToFit=\"1\"")), qPrintable(styles));
    }

    // A box one line high shows its first line whole and nothing of the next.
    void noSliverOfTheNextLine()
    {
        QTemporaryDir dir;
        // The same fixture also holds the one-line note; the sales do not affect it.
        const Outputs o = outputs(QStringLiteral("number-wrap.fr3"), sales(TwoLines), dir);
        const ReportItem *note = nullptr;
        for (const ReportItem &i : o.report.pages.at(0).items)
            if (i.text.startsWith(QStringLiteral("Первая")))
                note = &i;
        QVERIFY(note);
        QVERIFY(o.pdf.contains(QStringLiteral("Первая")));
        // The note's second line must not print at all.
        QVERIFY2(!o.pdf.contains(QStringLiteral("вторая")), qPrintable(o.pdf));
        // Drawn, the strip below the first line stays blank.
        const QImage page = o.previewImage(0);
        // The strip from 17 pixels below the note's top down to its bottom, clipped to the rounded
        // rectangle.
        const QRect below = note->rect.toAlignedRect().adjusted(0, 17, 0, 0) & note->rect.toRect();
        // Every pixel in the strip must stay white, so no part of the next line shows.
        for (int y = below.top(); y <= below.bottom(); ++y)
            for (int x = below.left(); x <= below.right(); ++x)
                QVERIFY2(page.pixelColor(x, y) == QColor(Qt::white), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
};

// Builds the test runner for this class.
QTEST_MAIN(TestReportFeatures)
#include "tst_reportfeatures.moc"

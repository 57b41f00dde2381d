/*
 * Checks that shipped report templates come out as PDFs with the expected text and document info,
 * that PdfJoin joins separately written PDFs page for page and refuses malformed parts, and that a
 * long report keeps all its pages. The helpers in the anonymous namespace supply fixed bindings,
 * small generated PDFs and temporary files, and read results back by running the poppler tools
 * pdftotext, pdfinfo and pdftoppm. initTestCase fixes the locale formats before any report is
 * prepared, and skips the whole class when pdftotext cannot be found.
 */
#include "SalesRows.h"
#include "core/Formats.h"
#include "reports/PdfExport.h"
#include "reports/PdfJoin.h"
#include "reports/Report.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString templatePath(const QString &name)
{
    // The preprocessor joins ORNETA_SOURCE_DIR to the literal next to it, so the macro must expand
    // to a string literal for this to compile.
    return QStringLiteral(ORNETA_SOURCE_DIR "/Report/") + name;
}

ReportBindings shippedBindings()
{
    // Dataset names are the keys the templates look up, so renaming one leaves that template band
    // without data.
    ReportBindings b;
    // Both 101 rows group together: 2×31.5 + 1×31.5 = 94.50, and 205 gives 3×18.25 = 54.75, so the
    // totals are 149.25 and the quantities 6.000. Only the third row gets an explicit date of
    // 15.12.2026, which gives RepGrDt a second date group.
    b.dataSets.insert(QStringLiteral("frxDBDataset1"),
                      salesRows({{101, QStringLiteral("Молоко 2,5%"), 2, 31.5},
                                 {101, QStringLiteral("Молоко 2,5%"), 1, 31.5},
                                 {205, QStringLiteral("Хлеб «Дарницкий»"), 3, 18.25, QStringLiteral("2"),
                                  QDateTime(QDate(2026, 12, 15), QTime(9, 30))}}));
    auto receipts = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("id_ch"), QStringLiteral("di_chek"), QStringLiteral("type_ch"), QStringLiteral("data_ch"),
        QStringLiteral("z"), QStringLiteral("sum_ch"), QStringLiteral("sum_ch2"), QStringLiteral("sum_ch3"),
        QStringLiteral("sum_ch4"), QStringLiteral("sum_ch5"), QStringLiteral("zn"), QStringLiteral("sum_disc")});
    // Sums are held as strings; RepCh expects sum_ch plus sum_ch2, 100.00 + 25.50 = 125.50.
    receipts->appendRow({1, 41, QStringLiteral("Фиск.чек"), QDateTime(QDate(2026, 12, 14), QTime(10, 0)), 7,
                         QStringLiteral("100.00"), QStringLiteral("25.50"), QString(), QString(), QString(),
                         QStringLiteral("ПН4001"), QStringLiteral("0.00")});
    b.dataSets.insert(QStringLiteral("frxDBDataset3"), receipts);
    auto order49 = std::make_shared<ReportTable>(QStringList{QStringLiteral("name_pr"), QStringLiteral("type"),
                                                             QStringLiteral("summa"), QStringLiteral("kf"),
                                                             QStringLiteral("kolvo")});
    // The two ПИВО rows give summa 10 + 4 = 14.000 and kolvo 5 + 2 = 7.000. Adding the ТАБАК kolvo
    // of 60 gives the 67.000 that RepNak expects.
    order49->appendRow({QStringLiteral("Пиво светлое 0,5"), QStringLiteral("ПИВО"), 10.0, 0.5, 5.0});
    order49->appendRow({QStringLiteral("Пиво тёмное 0,5"), QStringLiteral("ПИВО"), 4.0, 0.5, 2.0});
    order49->appendRow({QStringLiteral("Сигареты"), QStringLiteral("ТАБАК"), 3.0, 20.0, 60.0});
    b.dataSets.insert(QStringLiteral("frxDBDataset2"), order49);
    // Any name not in the table returns an empty QString. The Z dates fill the RepFull header and
    // the N dates fill the RepNak header.
    b.userValue = [](const QString &name) {
        static const QHash<QString, QString> values{{QStringLiteral("ZmyDate1"), QStringLiteral("01-12-26")},
                                                    {QStringLiteral("ZmyDate2"), QStringLiteral("15-12-26")},
                                                    {QStringLiteral("NmyDate1"), QStringLiteral("01-01-16")},
                                                    {QStringLiteral("NmyDate2"), QStringLiteral("15-12-26")}};
        return values.value(name);
    };
    return b;
}

QString run(const QString &program, const QStringList &args)
{
    // Waits up to 60 seconds and returns only stdout decoded as UTF-8. stderr and the exit code
    // are ignored, so a program that fails to start gives an empty string.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A document of pages each showing its text and a frame; a landscape page when asked.
QByteArray document(const QStringList &pageTexts, const QString &title, int landscapePage = -1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner block so that their destructors finish the PDF
        // before buffer.data() is read below.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        QPainter painter(&writer);
        for (int i = 0; i < pageTexts.size(); ++i) {
            if (i > 0) {
                // The orientation is set before newPage so it applies to the page being opened.
                // Index 0 never changes orientation, because the first page keeps the writer's
                // default layout.
                writer.setPageOrientation(i == landscapePage ? QPageLayout::Landscape : QPageLayout::Portrait);
                writer.newPage();
            }
            // Every page gets the same frame, so rendered pages differ only by their text and
            // orientation.
            painter.drawRect(200, 200, 3000, 1500);
            painter.drawText(400, 1000, pageTexts[i]);
        }
    }
    return buffer.data();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    // The path is returned whether or not the write succeeded.
    return file.fileName();
}

QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    // -f and -l limit the output to one page, numbered from 1. "-" sends the text to stdout, and
    // trimming removes the trailing page break and newlines.
    return run(u"pdftotext"_s, {u"-f"_s, n, u"-l"_s, n, pdf, u"-"_s}).trimmed();
}

QImage pageImage(const QTemporaryDir &dir, const QString &pdf, int page)
{
    const QString n = QString::number(page);
    // The PDF's base name is part of the output name, so renders of different PDFs in one
    // directory do not overwrite each other.
    const QString out = dir.filePath(QFileInfo(pdf).baseName() + u"-page"_s + n);
    // At 40 dpi the images stay small. -singlefile drops the page-number suffix, so the file is
    // exactly out plus ".png", and a failed render leaves a null QImage.
    run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"40"_s, u"-singlefile"_s, u"-f"_s, n, u"-l"_s, n, pdf, out});
    return QImage(out + u".png"_s);
}

} // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The C locale gives predictable number and date text, such as "149.25" with a dot, which
        // the expected strings depend on.
        Formats::resetToUserLocale(QLocale::c());
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
        // QSKIP inside initTestCase skips every test in the class, not just this function.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
    }

    void shippedTemplateText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // Each row gives a template file and the substrings its exported text must contain, in any
        // order.
        QTest::newRow("RepFull") << "RepFull.fr3"
                                 << QStringList{u"Отчёт о продажах"_s,
                                                u"за период с 01-12-26 по 15-12-26"_s,
                                                u"Наименование"_s,
                                                u"Молоко 2,5%"_s,
                                                u"Хлеб «Дарницкий»"_s,
                                                u"14.12.2026 10:05"_s,
                                                u"54.75"_s,
                                                u"Итого строк: 3"_s,
                                                u"6.000"_s,
                                                u"149.25"_s,
                                                u"Страница 1 из 1"_s};
        QTest::newRow("RepGr") << "RepGr.fr3" << QStringList{u"Продажи по товарам"_s,   u"Код 101 Молоко 2,5%"_s,
                                                             u"Итого по товару 101:"_s, u"94.50"_s,
                                                             u"Итого по товару 205:"_s, u"54.75"_s,
                                                             u"Всего за период:"_s,     u"149.25"_s};
        QTest::newRow("RepGrSk") << "RepGrSk.fr3" << QStringList{u"Продажи по товарам (кратко)"_s,
                                                                 u"Молоко 2,5%"_s,
                                                                 u"3.000"_s,
                                                                 u"94.50"_s,
                                                                 u"Хлеб «Дарницкий»"_s,
                                                                 u"149.25"_s};
        QTest::newRow("RepGrDt") << "RepGrDt.fr3" << QStringList{u"Продажи по датам"_s,     u"Дата: 14.12.2026"_s,
                                                                 u"Итого за 14.12.2026:"_s, u"Дата: 15.12.2026"_s,
                                                                 u"Итого за 15.12.2026:"_s, u"54.75"_s};
        QTest::newRow("RepCh") << "RepCh.fr3"
                               << QStringList{u"Отчёт по чекам"_s, u"Фиск.чек"_s, u"100.00"_s,
                                              u"25.50"_s,          u"125.50"_s,   u"Итого документов: 1"_s};
        QTest::newRow("RepUser") << "RepUser.fr3" << QStringList{u"Пользовательский отчёт"_s, u"Итого:"_s, u"149.25"_s};
        QTest::newRow("RepNak") << "RepNak.fr3"
                                << QStringList{u"Сводный отчёт по Приказу 49"_s,
                                               u"за период с 01-01-16 по 15-12-26"_s,
                                               u"Тип: ПИВО"_s,
                                               u"Пиво светлое 0,5"_s,
                                               u"Итого по типу ПИВО:"_s,
                                               u"14.000"_s,
                                               u"7.000"_s,
                                               u"Тип: ТАБАК"_s,
                                               u"60.000"_s,
                                               u"Всего:"_s,
                                               u"67.000"_s};
    }

    void shippedTemplateText()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        Report report;
        report.loadFromFile(templatePath(file));
        // prepare can succeed and still leave an error text, which is why the next line also
        // requires errorText to be empty.
        QVERIFY2(report.prepare(shippedBindings()), qPrintable(report.errorText()));
        QVERIFY2(report.errorText().isEmpty(), qPrintable(report.errorText()));
        QTemporaryDir dir;
        // Cyrillic, spaces and parentheses in the file name check that the export handles such
        // paths.
        const QString pdf = dir.filePath(QStringLiteral("Отчёт (15-12-26).pdf"));
        QString error;
        QVERIFY2(PdfExport::write(report.prepared(), pdf, QStringLiteral("Отчёт"), &error), qPrintable(error));
        // -layout keeps each printed line together, so a label and its value stay on one line of
        // text.
        QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Runs of spaces and tabs become one space, so "Итого строк: 3" matches whatever column
        // padding the layout produced.
        text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
        for (const QString &part : expected)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        // The pdfinfo output must show this producer text and an A4 page size.
        QVERIFY2(info.contains(QStringLiteral("РРО «ОРНЕТА»")), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("A4")));
    }

    // Documents joined: every page as it was in its document, in order, and
    // the first document's information, titles with reference-like text untouched.
    void joinedDocumentKeepsEveryPage()
    {
        // "(12 0 R)" looks like a PDF object reference. The join must leave it as page text and
        // not renumber it, and the same holds for the title "(3 0 R)".
        const QStringList first{u"Первая 1"_s, u"Первая 2 (12 0 R)"_s, u"Первая 3"_s};
        const QStringList second{u"Вторая 1"_s, u"Вторая 2"_s};
        // Passing landscapePage 1 makes the second document's second page landscape, and it
        // becomes page 5 of the joined file.
        const QList<QByteArray> parts{document(first, u"Отчёт (3 0 R)"_s), document(second, u"Другой"_s, 1)};
        const QByteArray joined = PdfJoin::join(parts);
        QVERIFY(!joined.isEmpty());
        QTemporaryDir dir;
        const QString pdf = writeFile(dir, u"joined.pdf"_s, joined);
        const QString firstPdf = writeFile(dir, u"first.pdf"_s, parts[0]);
        const QString secondPdf = writeFile(dir, u"second.pdf"_s, parts[1]);
        const QString info = run(u"pdfinfo"_s, {pdf});
        // The trailing \n anchors the count, so a line such as "Pages: 50" would not match.
        QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+5\\n"_s)), qPrintable(info));
        QVERIFY2(info.contains(u"Отчёт (3 0 R)"_s), qPrintable(info));
        const QStringList texts = first + second;
        for (int page = 1; page <= texts.size(); ++page)
            QCOMPARE(pageText(pdf, page), texts[page - 1]);
        const QImage page = pageImage(dir, pdf, 2);
        QVERIFY(!page.isNull());
        // The joined page must render pixel for pixel like the same page in its own document.
        QCOMPARE(page, pageImage(dir, firstPdf, 2));
        const QImage landscape = pageImage(dir, pdf, 5);
        // Width greater than height shows the landscape layout survived the join.
        QVERIFY(landscape.width() > landscape.height());
        QCOMPARE(landscape, pageImage(dir, secondPdf, 2));
    }

    void joinRefusesWhatItsWriterDidNotWrite_data()
    {
        QTest::addColumn<QByteArray>("part");
        const QByteArray whole = document({u"Страница"_s}, u"Отчёт"_s);
        QTest::newRow("empty") << QByteArray();
        // Only a trailer, with no objects or cross-reference table.
        QTest::newRow("text") << QByteArray("startxref\n0\n%%EOF\n");
        QTest::newRow("cut short") << whole.left(whole.size() / 2);
        // Putting 9 in front of the original startxref number makes the offset point beyond the
        // end of the data.
        QTest::newRow("table past the end") << QByteArray(whole).replace("startxref\n", "startxref\n9");
    }
    void joinRefusesWhatItsWriterDidNotWrite()
    {
        QFETCH(QByteArray, part);
        // One good part plus one bad part must give an empty result, so a single bad part makes
        // the whole join fail.
        QVERIFY(PdfJoin::join({document({u"Страница"_s}, u"Отчёт"_s), part}).isEmpty());
    }

    // A long report is written in parts and joined: every page there, in order.
    void longReportHasEveryPage()
    {
        QList<SaleLine> lines;
        // 6000 rows with codes 100000 to 105999, quantity 1 and price 2.5.
        for (int i = 0; i < 6000; ++i)
            lines.append({double(100000 + i), u"Товар %1"_s.arg(100000 + i), 1, 2.5});
        ReportBindings bindings = shippedBindings();
        // Only the sales dataset is replaced; the other datasets and the user values from
        // shippedBindings are kept.
        bindings.dataSets.insert(u"frxDBDataset1"_s, salesRows(lines));
        Report report;
        report.loadFromFile(templatePath(u"RepFull.fr3"_s));
        QVERIFY2(report.prepare(bindings), qPrintable(report.errorText()));
        const int pages = int(report.prepared().pages.size());
        QVERIFY(pages >= 100);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"long.pdf"_s);
        QString error;
        QVERIFY2(PdfExport::write(report.prepared(), pdf, u"Отчёт"_s, &error), qPrintable(error));
        // The PDF page count must equal the number of prepared pages exactly.
        QVERIFY(run(u"pdfinfo"_s, {pdf}).contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(pages))));
        QVERIFY(pageText(pdf, 1).contains(u"Товар 100000"_s));
        // Every product name begins with "Товар 1", so this only checks that a middle page holds
        // rows at all.
        QVERIFY(pageText(pdf, pages / 2 + 1).contains(u"Товар 1"_s));
        // The last code, 105999, on the last page shows that no rows were lost at the end.
        QVERIFY(pageText(pdf, pages).contains(u"Товар 105999"_s));
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"

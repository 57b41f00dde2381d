/*
 * Tests TemplateDocument, the editable form of a report template file. Each test loads a .fr3
 * fixture or builds the document from a ReportTemplate, then moves, adds or removes bands and
 * objects. It then saves the document or converts it back, and compares outlines of the result.
 * The checks make sure only the intended change reaches the template and that attributes the
 * engine does not read are written back unchanged.
 */
#include "ReportFixtures.h"
#include "TemplateOutline.h"
#include "reports/Report.h"
#include "reports/TemplateDocument.h"
#include "reports/TemplateReader.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTemplateDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movedObjectIsTheOnlyChange()
    {
        const QString source = fixture(QStringLiteral("designer.fr3"));
        TemplateDocument document;
        QString error;
        QVERIFY2(document.loadFile(source, &error), qPrintable(error));
        QCOMPARE(document.pageCount(), 1);
        const auto bands = document.bands(0);
        // Three bands on the single page; band 1 holds the two memos edited below.
        QCOMPARE(bands.size(), size_t(3));
        // The bar code is not an object the engine reads: the memos only.
        const auto objects = document.objects(*bands[1]);
        QCOMPARE(objects.size(), size_t(2));
        TemplateDocument::Element &name = *objects[0];
        QCOMPARE(name.attribute(QStringLiteral("Name")), QStringLiteral("dName"));
        // The saved text shows "37.7953" with a dot, while kept values such as Width keep their
        // comma.
        name.setAttribute(QStringLiteral("Left"), TemplateDocument::number(37.7953));
        name.setAttribute(QStringLiteral("Top"), TemplateDocument::number(1.5));

        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("saved.fr3"));
        QVERIFY2(document.save(saved, &error), qPrintable(error));

        // The outline of the unedited file, used to prove the save did change something.
        QStringList expected = templateOutline(readBack(source));
        ReportTemplate original = readBack(source);
        // The same move made on the read template must give exactly the saved outline, so no other
        // value changed.
        original.pages[0].bands[1].objects[0].rect.moveTopLeft({37.7953, 1.5});
        QCOMPARE(templateOutline(readBack(saved)), templateOutline(original));
        QVERIFY(templateOutline(readBack(saved)) != expected);

        // What the engine does not read is written back as it was.
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        for (const char *kept : {"standalone=\"no\"", "IniFile=\"\\Software\\Reports\"", "ReportOptions.CreateDate=\"44197,5\"",
                                 "<TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\"/>", "Restrictions=\"8\"",
                                 "AllowVectorExport=\"True\"", "FillType=\"ftBrush\"", "MirrorMode=\"[]\"",
                                 "<TfrxBarCodeView Name=\"BarCode1\"", "BarType=\"bcCode128\"",
                                 "Expression=\"&lt;frxDBDataset1.&quot;code_pr&quot;&gt;\"",
                                 "Width=\"302,3624\"", "Left=\"37.7953\" Top=\"1.5\""})
            QVERIFY2(xml.contains(QString::fromUtf8(kept)), kept);
        // Line breaks inside the memo text survive as character references.
        QCOMPARE(readBack(saved).pages[0].bands[0].objects[0].text, QStringLiteral("Продажи \"за день\"\r\nпо кодам"));
    }

    void builtInLayoutWrittenAndReadBack()
    {
        const ReportTemplate builtIn = Report::builtInLayout();
        // Built-in layout to document and back again: nothing is skipped and the outline matches.
        const TemplateDocument document = TemplateDocument::fromTemplate(builtIn);
        QCOMPARE(document.pageCount(), 1);
        ReportTemplate back;
        QString error;
        QVERIFY2(document.toTemplate(back, &error), qPrintable(error));
        QVERIFY(back.skipped.isEmpty());
        QCOMPARE(templateOutline(back), templateOutline(builtIn));
    }

    void addAndRemove()
    {
        TemplateDocument document;
        QString error;
        QVERIFY2(document.loadFile(fixture(QStringLiteral("designer.fr3")), &error), qPrintable(error));
        // addBand returns the new band element, so the memo can be added to it directly.
        TemplateDocument::Element &band = document.addBand(0, QStringLiteral("TfrxReportSummary"), 20);
        QCOMPARE(band.attribute(QStringLiteral("Name")), QStringLiteral("ReportSummary1"));
        document.addMemo(band, QRectF(10, 0, 100, 18), QStringLiteral("Итого: [COUNT(MasterData1)]"));
        // Removing the title leaves three bands, with the new summary last.
        document.remove(0, document.bands(0)[0]); // the title
        ReportTemplate tpl;
        QVERIFY2(document.toTemplate(tpl, &error), qPrintable(error));
        QStringList names;
        for (const TemplateBand &b : tpl.pages[0].bands)
            names << b.name;
        QCOMPARE(names, (QStringList{QStringLiteral("MasterData1"), QStringLiteral("PageFooter1"),
                                     QStringLiteral("ReportSummary1")}));
        // After the title's removal, bands[2] is the summary, and its memo keeps the rect and text
        // it was given.
        const TemplateObject &memo = tpl.pages[0].bands[2].objects[0];
        QCOMPARE(memo.name, QStringLiteral("Memo3"));
        QCOMPARE(memo.text, QStringLiteral("Итого: [COUNT(MasterData1)]"));
        QCOMPARE(memo.rect, QRectF(10, 0, 100, 18));
        // Below the footer, so it prints after the data.
        QVERIFY(tpl.pages[0].bands[2].top > tpl.pages[0].bands[1].top);
    }
};

QTEST_GUILESS_MAIN(TestTemplateDocument)
#include "tst_templatedocument.moc"

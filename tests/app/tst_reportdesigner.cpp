/*
 * Exercises the report designer on the designer.fr3 fixture through canvas drags, the property
 * panels, the add and remove buttons, and the report window's button that opens it. Each test
 * builds a ReportDesigner over a fresh TemplateDocument and a RecordingPrompts object. That object
 * records every message and answers file dialogs from its queued fileAnswers. Results are checked
 * in one of two ways. Either the document is saved and read back, or it is converted with
 * toTemplate. The templateOutline text is then compared with the fixture after the same edit has
 * been applied to it by hand.
 */
#include "../reports/ReportFixtures.h"
#include "../reports/TemplateOutline.h"
#include "app/reports/DesignCanvas.h"
#include "app/reports/ReportDesigner.h"
#include "app/reports/ReportWindow.h"
#include "core/RecordingPrompts.h"
#include "reports/TemplateReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QScreen>
#include <QtTest>

namespace {

// Loads the fixture into a fresh document. A load failure is only logged, so the test goes on with
// whatever the document holds and fails later on its comparisons.
TemplateDocument fixtureDocument()
{
    TemplateDocument document;
    QString error;
    if (!document.loadFile(fixture(QStringLiteral("designer.fr3")), &error))
        qWarning() << error;
    return document;
}

} // namespace

class TestReportDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs the drag test twice: once pressing on the object's middle, which moves it, and once
    // near its bottom-right corner, which resizes it.
    void dragMovesAndResizesOnlyThatObject_data()
    {
        QTest::addColumn<bool>("resize");
        QTest::newRow("move") << false;
        QTest::newRow("resize") << true;
    }

    void dragMovesAndResizesOnlyThatObject()
    {
        QFETCH(bool, resize);
        RecordingPrompts prompts;
        ReportDesigner designer(fixtureDocument(), prompts, {}, QStringLiteral("designer.fr3"));
        designer.show();
        DesignCanvas *canvas = designer.canvas();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));

        // dName: the first memo of the data band.
        const QRectF before = canvas->objectRect(1, 0);
        // For a resize the press lands 2 pixels inside the bottom-right corner, where the grip is.
        // For a move it lands on the centre, away from any grip.
        const QPoint start = resize ? (before.bottomRight() - QPointF(2, 2)).toPoint() : before.center().toPoint();
        if (resize) // the grip belongs to the selected object
            QTest::mouseClick(canvas, Qt::LeftButton, {}, before.center().toPoint());
        // Only the release point sets the result. The expected rectangle below uses this 40 by 7
        // delta alone, so the intermediate move to (20, 3) must not add to it.
        const QPoint delta(40, 7);
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QTest::mouseMove(canvas, start + QPoint(20, 3));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + delta);
        // After the drag the dragged memo stays selected: band 1, object 0.
        QCOMPARE(canvas->selectedBand(), 1);
        QCOMPARE(canvas->selectedObject(), 0);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("moved.fr3"));
        // The save-file prompt takes its answer from this queue.
        prompts.fileAnswers << path;
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
        // No message may have been shown. If one was, the last message becomes the failure text.
        QVERIFY2(prompts.messages().isEmpty(), qPrintable(prompts.lastMessage()));
        // The save dialog is offered the name the designer was opened with.
        QCOMPARE(prompts.prompts[0].fileName, QStringLiteral("designer.fr3"));

        // Builds the expected template from the untouched fixture and applies the same change by
        // hand. A resize grows the size by 40 by 7, so a 100 by 20 memo would become 140 by 27. A
        // move shifts the origin by the same amount.
        ReportTemplate expected = readBack(fixture(QStringLiteral("designer.fr3")));
        QRectF &rect = expected.pages[0].bands[1].objects[0].rect;
        if (resize)
            rect.setSize(rect.size() + QSizeF(delta.x(), delta.y()));
        else
            rect.translate(delta);
        // Comparing whole outlines checks every band and object at once, so a change to any other
        // object also fails the test.
        QCOMPARE(templateOutline(readBack(path)), templateOutline(expected));
    }

    // The editor's frame fits the work area of the screen it opens on.
    void fitsTheWorkArea()
    {
        RecordingPrompts prompts;
        ReportDesigner designer(fixtureDocument(), prompts, {}, QString());
        const QRect area = designer.screen()->availableGeometry();
        // The 16 and 40 pixels leave room for the window frame and title bar, which width() and
        // height() do not include.
        QVERIFY(designer.width() + 16 <= area.width());
        QVERIFY(designer.height() + 40 <= area.height());
    }

    // Edits the second memo of the data band through the object panel and the data band itself
    // through the band panel. It then checks each edited property and that the first memo kept its
    // outline.
    void propertiesEditTextFontAlignmentFrameAndBand()
    {
        RecordingPrompts prompts;
        ReportDesigner designer(fixtureDocument(), prompts, {}, QString());
        designer.show();
        designer.select(1, 1); // dSum
        // The text is set with a plain newline. The template stores it with CR LF, as the
        // comparison below expects.
        designer.findChild<QPlainTextEdit *>(QStringLiteral("text"))->setPlainText(QStringLiteral("Сумма:\n[frxDBDataset1.\"sum_pr\"]"));
        designer.findChild<QCheckBox *>(QStringLiteral("bold"))->setChecked(true);
        // Index 2 of the horizontal alignment box is checked below as AlignCenter.
        designer.findChild<QComboBox *>(QStringLiteral("hAlign"))->setCurrentIndex(2);
        designer.findChild<QCheckBox *>(QStringLiteral("frameBottom"))->setChecked(true);
        designer.findChild<QLineEdit *>(QStringLiteral("formatString"))->setText(QStringLiteral("%2.3n"));
        // The object edits are committed by the apply button, before the selection moves to the
        // band.
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("applyObject")), Qt::LeftButton);

        // Object index -1 selects the band itself rather than one of its objects.
        designer.select(1, -1); // the data band
        designer.findChild<QComboBox *>(QStringLiteral("dataSet"))->setCurrentText(QStringLiteral("frxDBDataset2"));
        designer.findChild<QDoubleSpinBox *>(QStringLiteral("bandHeight"))->setValue(30);
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("applyBand")), Qt::LeftButton);

        ReportTemplate tpl;
        QString error;
        QVERIFY2(designer.document().toTemplate(tpl, &error), qPrintable(error));
        const TemplateBand &band = tpl.pages[0].bands[1];
        QCOMPARE(band.dataSet, QStringLiteral("frxDBDataset2"));
        QCOMPARE(band.height, 30.0);
        const TemplateObject &sum = band.objects[1];
        QCOMPARE(sum.text, QStringLiteral("Сумма:\r\n[frxDBDataset1.\"sum_pr\"]"));
        QVERIFY(sum.style.font.bold);
        // The family is not edited, so turning on bold keeps the rest of the font.
        QCOMPARE(sum.style.font.family, QStringLiteral("Arial"));
        QCOMPARE(sum.style.hAlign, ReportItemStyle::AlignCenter);
        // Only the bottom side is on: sides holds exactly the Bottom flag.
        QCOMPARE(sum.style.frame.sides, int(ReportFrame::Bottom));
        QCOMPARE(sum.format.pattern, QStringLiteral("%2.3n"));
        // The neighbour is untouched.
        QCOMPARE(templateOutline(tpl).filter(QStringLiteral("  dName ")),
                 templateOutline(readBack(fixture(QStringLiteral("designer.fr3")))).filter(QStringLiteral("  dName ")));
    }

    // Checks that adding a memo needs a chosen band, that a memo and a band can be added, and that
    // the selected band is removed.
    void addMemoAndBandThenRemove()
    {
        RecordingPrompts prompts;
        ReportDesigner designer(fixtureDocument(), prompts, {}, QString());
        designer.show();
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("addMemo")), Qt::LeftButton);
        QCOMPARE(prompts.messages().size(), 1); // no band chosen yet
        // After band 0 is removed the indices shift down by one. The band that gets the memo here
        // is checked below as band 1, and the added band as band 2.
        designer.select(2, -1);
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("addMemo")), Qt::LeftButton);
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("addBand")), Qt::LeftButton);
        designer.select(0, -1);
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("remove")), Qt::LeftButton);
        ReportTemplate tpl;
        QString error;
        QVERIFY2(designer.document().toTemplate(tpl, &error), qPrintable(error));
        // Three bands: the fixture's count plus one added, minus one removed.
        QCOMPARE(tpl.pages[0].bands.size(), size_t(3));
        QCOMPARE(tpl.pages[0].bands[1].objects.size(), size_t(3));
        // The new memo comes last, with the text a new memo starts with.
        QCOMPARE(tpl.pages[0].bands[1].objects[2].text, QStringLiteral("Текст"));
        QCOMPARE(tpl.pages[0].bands[2].kind, TemplateBand::MasterData);
    }

    void formButtonOpensDesignerOnTheTemplateFile()
    {
        // The report window opens the designer on its current template.
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.loadTemplate(fixture(QStringLiteral("designer.fr3")));
        QVERIFY(form.designerButton->isEnabled());
        bool opened = false;
        // The designer is still open when the check runs, so the click runs an event loop. The
        // zero-delay timer fires inside that loop, checks the open dialog and accepts it so the
        // click can return.
        QTimer::singleShot(0, &form, [&] {
            auto *designer = form.findChild<ReportDesigner *>();
            opened = designer && designer->isModal()
                  && designer->document().toXml().contains("TfrxBarCodeView"); // from the file itself
            if (designer)
                designer->accept();
        });
        QTest::mouseClick(form.designerButton, Qt::LeftButton);
        // Stays false if no designer was found, if it was not modal, or if its XML lacked content
        // from the file.
        QVERIFY(opened);
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"

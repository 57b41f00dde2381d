/*
 * Tests the report window on its own: its panel, saving to PDF, RTF and XLSX with a stop,
 * printing, preview zoom, empty or failed preparations, and how it takes ReportJob results. Data
 * reaches a report through the window's bindings callback. Each test sets that callback to return
 * a frxDBDataset1 table built by salesRows from a few SaleLine values. Templates come from the
 * Report folder in the source tree. RecordingPrompts answers file dialogs from its queue and
 * records every message, so a test can count dialogs and messages. Saving and background
 * preparation are asynchronous, so tests wait with QTRY for isSaving or isBusy to drop.
 */
#include "../reports/ReportFixtures.h"
#include "../reports/SalesRows.h"
#include "app/reports/ReportPreview.h"
#include "app/reports/ReportWindow.h"
#include "app/widgets/ActivityIndicator.h"
#include "core/ActivityLog.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "reports/ReportJob.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{

// The full path of a template in the source tree's Report folder.
QString shipped(const QString &name)
{
    return QStringLiteral(ORNETA_SOURCE_DIR "/Report/") + name;
}

// Wraps sale lines as the frxDBDataset1 data set, the only one these bindings provide.
ReportBindings sales(const QList<SaleLine> &lines)
{
    ReportBindings b;
    b.dataSets.insert(QStringLiteral("frxDBDataset1"), salesRows(lines));
    return b;
}

} // namespace

class TestReportWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
    }

    void panel()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        QCOMPARE(form.windowTitle(), QStringLiteral("Отчёт"));
        QCOMPARE(form.Button1->text(), QStringLiteral("Печать"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Сохранить в "));
        QCOMPARE(form.Button2->text(), QStringLiteral("RTF"));
        QCOMPARE(form.Button3->text(), QStringLiteral("PDF"));
        QCOMPARE(form.Button4->text(), QStringLiteral("XLS"));
        QVERIFY(form.designerButton->isEnabled() && form.Button1->isEnabled() && form.Button2->isEnabled() &&
                form.Button3->isEnabled() && form.Button4->isEnabled());
        // A fresh window with nothing loaded has every button enabled and its indicator running.
        QVERIFY(form.indicator->animate());
        // The preview is found by its object name, frxPreview1.
        QVERIFY(form.findChild<ReportPreview *>(QStringLiteral("frxPreview1")));
    }

    // The XLS button writes an xlsx file. Only the PDF and RTF rows check a cancelled dialog.
    void saveButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("chooseFile");
        QTest::newRow("pdf saved") << "Button3"
                                   << "pdf" << true;
        QTest::newRow("pdf dialog cancelled") << "Button3"
                                              << "pdf" << false;
        QTest::newRow("rtf saved") << "Button2"
                                   << "rtf" << true;
        QTest::newRow("rtf dialog cancelled") << "Button2"
                                              << "rtf" << false;
        QTest::newRow("xls saved") << "Button4"
                                   << "xlsx" << true;
    }

    void saveButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, extension);
        QFETCH(bool, chooseFile);
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        int closedCount = 0;
        connect(&form, &ReportWindow::closed, this, [&] { ++closedCount; });
        // bindings is called with the loaded template and supplies a single sale line.
        form.bindings = [](const ReportTemplate &) { return sales({{7, QStringLiteral("Сок яблочный"), 2, 40}}); };
        form.loadTemplate(shipped(QStringLiteral("RepUser.fr3")));
        form.show();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.") + extension);
        // An empty answer cancels the save dialog.
        prompts.fileAnswers.enqueue(chooseFile ? path : QString());
        QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
        // Saving ends asynchronously, so the test waits until isSaving drops.
        QTRY_VERIFY(!form.isSaving());
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, RecordingPrompts::Prompt::SaveFile);
        // The proposed name is Отчёт followed by today's date, formatted dd-MM-yy in parentheses,
        // and the format's extension.
        QCOMPARE(prompts.prompts[0].fileName, QStringLiteral("Отчёт (") +
                                                  QDate::currentDate().toString(QStringLiteral("dd-MM-yy")) +
                                                  QStringLiteral(").") + extension);
        // A file is written only when a path was chosen.
        QCOMPARE(QFileInfo(path).size() > 0, chooseFile);
        // The report is prepared for the save even in the rows where the dialog is cancelled.
        QVERIFY(reportTexts(form.report.prepared()).contains(QStringLiteral("Сок яблочный")));
        // The window stays open for another format or the printer.
        QVERIFY(form.isVisible());
        QCOMPARE(closedCount, 0);
    }

    // What the preview shows is what is saved: the data is not read again.
    void savesThePagesShown()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.bindings = [](const ReportTemplate &) { return sales({{7, QStringLiteral("Сок яблочный"), 2, 40}}); };
        form.loadTemplate(shipped(QStringLiteral("RepUser.fr3")));
        QVERIFY(form.prepareAndShow());
        // The bindings change after the preview. The save must keep the pages already shown and
        // must not ask for data again.
        form.bindings = [](const ReportTemplate &) { return sales({{8, QStringLiteral("Хлеб"), 1, 9}}); };
        QTemporaryDir dir;
        prompts.fileAnswers.enqueue(dir.filePath(QStringLiteral("out.pdf")));
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QTRY_VERIFY(!form.isSaving());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size() > 0);
        QVERIFY(reportTexts(form.report.prepared()).contains(QStringLiteral("Сок яблочный")));
        QVERIFY(!reportTexts(form.report.prepared()).contains(QStringLiteral("Хлеб")));
        // A template loaded afterwards is prepared before it is saved.
        form.loadTemplate(shipped(QStringLiteral("RepUser.fr3")));
        prompts.fileAnswers.enqueue(dir.filePath(QStringLiteral("again.pdf")));
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QTRY_VERIFY(!form.isSaving());
        QVERIFY(reportTexts(form.report.prepared()).contains(QStringLiteral("Хлеб")));
    }

    // A long report is written in the background: the click returns at once
    // with the buttons waiting and "Стоп" shown; a stop leaves no file and no message.
    void savesInTheBackground_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("stop");
        QTest::newRow("pdf saved") << "Button3" << false;
        QTest::newRow("pdf stopped") << "Button3" << true;
        QTest::newRow("rtf stopped") << "Button2" << true;
        QTest::newRow("xls stopped") << "Button4" << true;
    }
    void savesInTheBackground()
    {
        QFETCH(QString, button);
        QFETCH(bool, stop);
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        QList<SaleLine> lines;
        // 20000 lines give at least 300 pages, a report long enough that the write is still
        // running when the click returns.
        for (int i = 0; i < 20000; ++i)
            lines.append({double(i), u"Товар %1"_s.arg(i), 1, 2.5});
        form.bindings = [lines](const ReportTemplate &) { return sales(lines); };
        form.loadTemplate(shipped(u"RepUser.fr3"_s));
        QVERIFY(form.prepareAndShow());
        QVERIFY(form.report.prepared().pages.size() >= 300);
        form.show();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"long.out"_s);
        prompts.fileAnswers.enqueue(path);
        QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
        // isSaving is already true when the click returns, every button is off and Стоп is
        // visible.
        QVERIFY(form.isSaving());
        QVERIFY(!form.Button1->isEnabled() && !form.Button2->isEnabled() && !form.Button3->isEnabled() &&
                !form.Button4->isEnabled() && !form.designerButton->isEnabled());
        QVERIFY(form.stopButton->isVisible());
        if (stop)
            QTest::mouseClick(form.stopButton, Qt::LeftButton);
        // A full write of the long report can take a while, so the wait allows up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(!form.isSaving(), 60000);
        // Lists whatever the folder holds, so any file left after a stop would show here.
        const QString saved = QDir(dir.path()).entryList(QDir::Files).join(u", "_s);
        QCOMPARE(saved.isEmpty(), stop);
        // The file dialog is the only prompt: neither a stop nor a finished save shows a message.
        QCOMPARE(prompts.prompts.size(), 1); // the file dialog, no message
        QVERIFY(form.Button3->isEnabled() && form.stopButton->isHidden());
    }

    void printButton_data()
    {
        QTest::addColumn<bool>("printed");
        QTest::newRow("printed") << true;
        QTest::newRow("print dialog cancelled") << false;
    }

    void printButton()
    {
        QFETCH(bool, printed);
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.bindings = [](const ReportTemplate &) { return sales({{7, QStringLiteral("Сок"), 1, 10}}); };
        form.loadTemplate(shipped(QStringLiteral("RepFull.fr3")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        bool asked = false;
        // askPrinter takes the place of the print dialog. It points the printer at a PDF file and
        // returns whether printing goes ahead.
        form.askPrinter = [&](QPrinter &printer) {
            asked = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return printed;
        };
        form.show();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(asked);
        // The window closes once the report is printed; a cancelled dialog leaves it open.
        QCOMPARE(form.isVisible(), !printed);
        QFile output(path);
        QCOMPARE(output.exists(), printed);
        if (!printed)
            return;
        QVERIFY(output.open(QIODevice::ReadOnly));
        const QByteArray pdf = output.readAll();
        // A written file starts with the PDF header.
        QVERIFY(pdf.startsWith("%PDF-"));
        // One page: the goods line fits on the first.
        QCOMPARE(pdf.count("/Type /Page\n"), 1);
    }

    // Ctrl+wheel, the zoom buttons and fitting change the scale the pages are drawn at.
    void zoomScalesThePreview()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.bindings = [](const ReportTemplate &) { return sales({{7, QStringLiteral("Сок"), 1, 10}}); };
        form.loadTemplate(shipped(QStringLiteral("RepFull.fr3")));
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.prepareAndShow());
        ReportPreview *preview = form.preview;
        auto *scroll = preview->findChild<QScrollArea *>();
        QWidget *canvas = scroll->widget();
        const int width = canvas->width();
        QCOMPARE(preview->zoom(), 1.0);

        // One Ctrl+wheel notch of 120 units upward zooms in one step, from 1.0 to 1.25.
        QWheelEvent wheelUp(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                            QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheelUp);
        QCOMPARE(preview->zoom(), 1.25);
        QVERIFY(canvas->width() > width);
        // Each step multiplies or divides by 1.25. Two steps down from 1.25 give 1.25 / 1.25 /
        // 1.25 = 0.8, shown as 80 %.
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("zoomOut")), Qt::LeftButton);
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("zoomOut")), Qt::LeftButton);
        QCOMPARE(preview->zoom(), 0.8);
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("zoomLevel"))->text(), QStringLiteral("80 %"));

        // Fitting the width leaves the page as wide as the view, less the margins.
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("fitWidth")), Qt::LeftButton);
        // Up to 2 pixels of difference are allowed for rounding.
        QVERIFY(qAbs(canvas->width() - scroll->viewport()->width()) <= 2);
        // A whole page fits the view: never wider or taller than it.
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("fitPage")), Qt::LeftButton);
        // 1 pixel of slack for rounding.
        QVERIFY(canvas->width() <= scroll->viewport()->width() + 1);
        const double fitted = preview->zoom();
        // Fitting the page follows the window size. A larger window gives a larger zoom once the
        // resize has been processed.
        form.resize(1200, 1000);
        QTRY_VERIFY(preview->zoom() > fitted);
    }

    // A template path that does not exist still prepares successfully, with zero pages and no
    // message.
    void missingTemplateGivesEmptyReportQuietly()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.loadTemplate(QStringLiteral("/no/such/Report/RepFull.fr3"));
        QVERIFY(form.prepareAndShow());
        QCOMPARE(form.preview->pageCount(), 0);
        QVERIFY(prompts.prompts.isEmpty());
    }

    // Before any template is loaded, the window prepares a built-in layout whose first text is
    // Report. The bindings supply an empty frxDBDataset4 table with these columns.
    void builtInLayoutUntilFirstLoad()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.bindings = [](const ReportTemplate &) {
            ReportBindings b;
            b.dataSets.insert(QStringLiteral("frxDBDataset4"),
                              std::make_shared<ReportTable>(QStringList{
                                  u"z"_s, u"data_z"_s, u"NChk"_s, u"NRet"_s, u"STax0"_s, u"STax1"_s, u"STax2"_s,
                                  u"STax3"_s, u"STax4"_s, u"SRet0"_s, u"SRet1"_s, u"SRet2"_s, u"SRet3"_s, u"SRet4"_s}));
            return b;
        };
        QVERIFY(form.prepareAndShow());
        QCOMPARE(reportTexts(form.report.prepared()).first(), QStringLiteral("Report"));
    }

    // A failed preparation leaves no older report to print or save.
    void failedPreparationLeavesNoStaleReport_data()
    {
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("foreground") << false;
        QTest::newRow("background job") << true;
    }
    void failedPreparationLeavesNoStaleReport()
    {
        QFETCH(bool, inBackground);
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.bindings = [](const ReportTemplate &) { return sales({{7, QStringLiteral("Сок"), 1, 10}}); };
        form.loadTemplate(shipped(QStringLiteral("RepUser.fr3")));
        QVERIFY(form.prepareAndShow());
        QVERIFY(form.preview->pageCount() > 0);
        // Bindings with no data set make the next preparation fail.
        form.bindings = [](const ReportTemplate &) { return ReportBindings(); };
        // In the background row the failing result comes from a separate job and reaches the
        // window through takeJobResult.
        if (inBackground) {
            Report report;
            report.loadFromFile(shipped(QStringLiteral("RepUser.fr3")));
            ActivityLog log;
            ReportJob job({log, prompts}, [&form](ReportJob::Result &r) { form.takeJobResult(r); });
            job.prepare(report.reportTemplate(), {}, ReportBindings());
            // The job reports its failure through prompts, so waiting for the first prompt waits
            // for the job to end.
            QTRY_VERIFY(!prompts.prompts.isEmpty());
        } else {
            QVERIFY(!form.prepareAndShow());
        }
        // Either way the pages shown before are gone.
        QCOMPARE(form.preview->pageCount(), 0);
        QVERIFY(form.report.prepared().pages.empty());
        // The failure message names the data set that is missing.
        QVERIFY(prompts.lastMessage().contains(QStringLiteral("frxDBDataset1")));
        // Printing now prepares the failed report again and says why again.
        QVERIFY(!form.prepareAndShow());
        QVERIFY(form.report.prepared().pages.empty());
    }

    // Maximised in the work area (its title bar on screen), and Esc closes it.
    void maximisedAndEscCloses()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        int closed = 0;
        connect(&form, &ReportWindow::closed, this, [&] { ++closed; });
        form.show();
        // The window maximises itself when shown.
        QVERIFY(form.isMaximized());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(closed, 1);
    }

    void newestOfTwoJobsIsShown()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        // Turned on so the test can see the job's end turn it off.
        form.setIndicator(true);
        auto load = [](const QString &file) {
            ReportTemplate tpl;
            Report report;
            report.loadFromFile(shipped(file));
            return report.reportTemplate();
        };
        QList<SaleLine> many;
        for (int i = 0; i < 3000; ++i)
            many.append({double(i), QStringLiteral("товар %1").arg(i), 1, 1});
        ActivityLog log;
        ReportJob job({log, prompts}, [&form](ReportJob::Result &r) { form.takeJobResult(r); });
        QSignalSpy idle(&job, &ReportJob::idle);
        // The second prepare is queued at once behind a 3000-line one, and the window must end up
        // with the second one's result.
        job.prepare(load(QStringLiteral("RepFull.fr3")), {}, sales(many));
        job.prepare(load(QStringLiteral("RepUser.fr3")), {}, sales({{1, QStringLiteral("последний"), 1, 1}}));
        // idle fires once, only after both preparations are over.
        QTRY_COMPARE(idle.size(), 1);
        QVERIFY(!job.isBusy());
        QVERIFY(reportTexts(form.report.prepared()).contains(QStringLiteral("последний")));
        QVERIFY(reportTexts(form.report.prepared()).contains(QStringLiteral("Пользовательский отчёт")));
        QVERIFY(!form.indicator->animate());
    }

    // While a background preparation runs the window shows how far it has
    // come, and "Стоп" ends it: no message box, no pages, the indicator still,
    // the window says so.
    void stopEndsTheBackgroundPreparation()
    {
        RecordingPrompts prompts;
        ReportWindow form(prompts);
        form.setIndicator(true);
        // The preparing state shows the Стоп button.
        form.setPreparing(true);
        QVERIFY(!form.stopButton->isHidden());
        // "Стоп" ends the preparation under way and the one waiting for it; the
        // one waiting ends stopped whatever the first had come to.
        ActivityLog log;
        ReportJob job({log, prompts}, [&form](ReportJob::Result &r) { form.takeJobResult(r); });
        // Стоп reaches the job through stopRequested, and the job's idle clears the window's
        // preparing state.
        connect(&form, &ReportWindow::stopRequested, &job, &ReportJob::stop);
        connect(&job, &ReportJob::idle, &form, [&form] { form.setPreparing(false); });
        QList<SaleLine> many;
        for (int i = 0; i < 3000; ++i)
            many.append({double(i), QStringLiteral("товар %1").arg(i), 1, 1});
        Report report;
        report.loadFromFile(shipped(QStringLiteral("RepFull.fr3")));
        job.prepare(report.reportTemplate(), {}, sales(many));
        job.prepare(report.reportTemplate(), {}, sales({{1, QStringLiteral("Сок"), 1, 10}}));
        // The progress text quotes the row reached and the total.
        form.showProgress(120, 3000);
        QCOMPARE(form.hints->text(), QStringLiteral("Подготовка отчёта: строка 120 из 3000"));
        // The click stops the running preparation and the one queued behind it.
        form.stopButton->click();
        QTRY_VERIFY(form.stopButton->isHidden());
        QVERIFY(!job.isBusy());
        QCOMPARE(form.hints->text(), QStringLiteral("Подготовка отчёта остановлена"));
        form.showProgress(121, 3000); // late: the preparation is over
        QCOMPARE(form.hints->text(), QStringLiteral("Подготовка отчёта остановлена"));
        QVERIFY(prompts.prompts.isEmpty());
        QVERIFY(!form.indicator->animate());
        QVERIFY(form.report.prepared().pages.empty());
        // The buttons prepare the report anew.
        form.bindings = [](const ReportTemplate &) { return sales({{1, QStringLiteral("Сок"), 1, 10}}); };
        QVERIFY(form.prepareAndShow());
    }
};

QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"

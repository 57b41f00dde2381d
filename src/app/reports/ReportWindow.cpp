/*
 * Runs the report window: a button row, a hint line and the page preview, over the `report` it
 * holds. Pages reach the preview either through `prepareAndShow` (prepared here) or through
 * `takeJobResult` (prepared by a background job); `m_pagesShown` records whether the preview shows
 * pages of the template now held. Printing and saving go through `pagesToHandOut`, so a report not
 * shown yet is prepared first. Saving runs on the `m_save` worker over a copy of the pages, and
 * `updateButtons` disables the buttons while a save or a background preparation runs. The hint
 * line is shared by the template notes, preparation progress, save progress and a stopped job's
 * text.
 */
#include "app/reports/ReportWindow.h"

#include "app/reports/ReportDesigner.h"
#include "app/reports/ReportPreview.h"
#include "app/widgets/ActivityIndicator.h"
#include "core/AppError.h"
#include "core/UserPrompts.h"
#include "core/Worker.h"
#include "reports/PageRenderer.h"
#include "reports/ReportExport.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

namespace
{
const QString BaseFileName = QStringLiteral("Отчёт");

// Pages wider than tall get a landscape layout whose page size is given upright, e.g. 297×210 mm
// becomes a 210×297 mm size turned landscape; margins are zero, so the renderer owns the whole
// sheet.
QPageLayout pageLayoutOf(const ReportPage &page)
{
    const QSizeF mm = page.paperMm;
    const bool landscape = mm.width() > mm.height();
    return QPageLayout(QPageSize(landscape ? mm.transposed() : mm, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}
} // namespace

ReportWindow::ReportWindow(UserPrompts &prompts, const QString &saveFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_prompts(prompts), m_saveFolder(saveFolder)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Отчёт"));
    resize(1184, 741);
    // Fills the work area as a maximised window: the title bar and its close box
    // stay on screen.
    setWindowState(Qt::WindowMaximized);

    // No margins or spacing, so the panel, the hint line and the preview sit edge to edge and the
    // preview (stretch 1) takes all the height left.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(59);
    auto *row = new QHBoxLayout(panel);
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QString::fromUtf8(name));
        row->addWidget(b);
        return b;
    };
    designerButton = button("Редактор", QStringLiteral("Редактор"));
    Button1 = button("Button1", QStringLiteral("Печать"));
    Label1 = new QLabel(QStringLiteral("Сохранить в "), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    row->addSpacing(24);
    row->addWidget(Label1);
    Button2 = button("Button2", QStringLiteral("RTF"));
    Button3 = button("Button3", QStringLiteral("PDF"));
    Button4 = button("Button4", QStringLiteral("XLS"));
    row->addStretch(1);
    stopButton = button("stopButton", QStringLiteral("Стоп"));
    stopButton->hide();
    indicator = new ActivityIndicator(panel);
    indicator->setObjectName(QStringLiteral("ActivityIndicator1"));
    row->addWidget(indicator);
    layout->addWidget(panel);

    hints = new QLabel(this);
    hints->setObjectName(QStringLiteral("hints"));
    hints->setWordWrap(true);
    hints->setContentsMargins(8, 2, 8, 2);
    hints->hide();
    layout->addWidget(hints);

    preview = new ReportPreview(this);
    preview->setObjectName(QStringLiteral("frxPreview1"));
    layout->addWidget(preview, 1);

    // The default printer question is the modal print dialog; replacing this function lets
    // `printClick` run without a dialog.
    askPrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    connect(Button1, &QPushButton::clicked, this, &ReportWindow::printClick);
    connect(Button3, &QPushButton::clicked, this, &ReportWindow::savePdfClick);
    connect(Button2, &QPushButton::clicked, this, &ReportWindow::saveRtfClick);
    connect(designerButton, &QPushButton::clicked, this, &ReportWindow::designerClick);
    connect(Button4, &QPushButton::clicked, this, &ReportWindow::saveXlsClick);
    m_save = std::make_unique<Worker>(CommandContext{m_saveLog, m_prompts});
    // One "Стоп" button serves two jobs: a running save is cancelled here, otherwise the request
    // goes out for the background preparation to stop.
    connect(stopButton, &QPushButton::clicked, this, [this] {
        if (m_save->isRunning())
            m_save->cancel();
        else
            Q_EMIT stopRequested();
    });
    connect(m_save.get(), &Worker::runningChanged, this, [this](bool saving) {
        updateButtons();
        setIndicator(saving);
    });
    // Empty progress texts are ignored, so they never blank the hint line.
    connect(m_save.get(), &Worker::progressChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            return;
        hints->setText(text);
        hints->show();
    });
    // When a save ends, the hint line goes back from save progress to the template notes.
    connect(m_save.get(), &Worker::finished, this, &ReportWindow::showNotes);
    // The indicator turns from construction on, until `setIndicator(false)` stops it.
    indicator->setAnimate(true);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::loadTemplate(const QString &path)
{
    report.loadFromFile(path);
    // The loaded template has no pages in the preview yet, so the next print or save prepares it.
    m_pagesShown = false;
}

bool ReportWindow::prepareAndShow()
{
    // Without a `bindings` function the report is prepared with default-constructed bindings.
    const ReportBindings data = bindings ? bindings(report.reportTemplate()) : ReportBindings();
    if (!report.prepare(data)) {
        reportFailure();
        dropPages();
        return false;
    }
    showPrepared();
    return true;
}

bool ReportWindow::pagesToHandOut()
{
    // Pages already shown are handed out as they are; only otherwise is the report prepared, and a
    // failed preparation ends the print or save.
    return m_pagesShown || prepareAndShow();
}

void ReportWindow::showPrepared()
{
    m_pagesShown = true;
    preview->setPages(&report.prepared());
    showNotes();
}

void ReportWindow::showNotes()
{
    const QString notes = report.errorText();
    // No notes hide the line; otherwise they follow a heading line.
    hints->setText(notes.isEmpty() ? QString() : QStringLiteral("Не напечатано из шаблона:\n") + notes);
    hints->setVisible(!notes.isEmpty());
}

void ReportWindow::takeJobResult(ReportJob::Result &result)
{
    // Each branch hands the job's template back to `report` before anything else, so the report
    // holds the template the job worked on even when it failed or stopped.
    if (result.stopped) {
        // Stopped on request: no message box, nothing old to print or save;
        // the buttons prepare the report again.
        report.setTemplate(std::move(result.tpl));
        dropPages();
        hints->setText(result.errorText);
        hints->show();
        setIndicator(false);
        return;
    }
    if (!result.ok) {
        // Nothing of an older report stays to be printed or saved: the report is
        // the one that failed, and preparing it again says why again. The
        // indicator keeps turning.
        m_prompts.message(QStringLiteral("Отчёт"), result.errorText);
        report.setTemplate(std::move(result.tpl), result.errorText);
        dropPages();
        return;
    }
    report.setTemplate(std::move(result.tpl));
    // The job's pages and its notes replace the prepared report before `showPrepared` puts them in
    // the preview.
    report.setPrepared(std::move(result.pages), result.errorText);
    showPrepared();
    setIndicator(false);
}

void ReportWindow::dropPages()
{
    m_pagesShown = false;
    // Emptying the prepared report, not only the preview, keeps stale pages from being printed or
    // saved by any path that reads `report.prepared()`.
    report.setPrepared(PreparedReport(), QString());
    preview->setPages(nullptr);
    hints->hide();
}

void ReportWindow::reportFailure()
{
    m_prompts.message(QStringLiteral("Отчёт"), report.errorText());
}

void ReportWindow::setIndicator(bool turning)
{
    indicator->setAnimate(turning);
}

void ReportWindow::setPreparing(bool preparing)
{
    m_preparing = preparing;
    updateButtons();
}

bool ReportWindow::isSaving() const
{
    return m_save->isRunning();
}

void ReportWindow::updateButtons()
{
    // Five buttons are disabled while either a background preparation or a save runs; "Стоп" shows
    // for the same time.
    const bool busy = m_preparing || m_save->isRunning();
    for (QPushButton *button : {Button1, Button2, Button3, Button4, designerButton})
        button->setEnabled(!busy);
    stopButton->setVisible(busy);
}

void ReportWindow::showProgress(int row, int rows)
{
    // A progress report arriving after `setPreparing(false)` would otherwise overwrite the notes
    // shown at the end.
    if (!m_preparing)
        return; // the preparation is over
    hints->setText(QStringLiteral("Подготовка отчёта: строка %1 из %2").arg(row).arg(rows));
    hints->show();
}

void ReportWindow::print(QPrinter &printer)
{
    const PreparedReport &pages = report.prepared();
    const int count = int(pages.pages.size());
    int from = 1, to = count;
    // Only a page range with a positive start narrows the output; it is clamped to the pages there
    // are. Example with 5 pages: range 2–0 prints 2 to 5; range 7–9 gives from 7, to 5 and prints
    // nothing.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    if (from > to)
        return;
    // The first page's layout is set before `painter.begin`; later pages change the layout before
    // `newPage`, so each sheet takes its own page's size and orientation.
    printer.setPageLayout(pageLayoutOf(pages.pages[size_t(from - 1)]));
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Не удалось начать печать"));
        return;
    }
    for (int page = from; page <= to; ++page) {
        if (page > from) {
            printer.setPageLayout(pageLayoutOf(pages.pages[size_t(page - 1)]));
            printer.newPage();
        }
        painter.resetTransform();
        // The renderer paints in 1/96-inch units; scaling by the printer's resolution over 96 maps
        // them to device pixels, e.g. 1200 dpi gives a scale of 12.5. The transform is reset per
        // page so the scales do not multiply.
        const double scale = printer.resolution() / 96.0;
        painter.scale(scale, scale);
        PageRenderer::paintPage(painter, pages, page - 1);
    }
    painter.end();
}

void ReportWindow::printClick()
{
    if (pagesToHandOut()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(BaseFileName);
        // The dialog's range starts as all pages, which `print` then reads back.
        printer.setFromTo(1, int(report.prepared().pages.size()));
        // A cancelled print dialog leaves the report open for another choice.
        if (askPrinter(printer)) {
            print(printer);
            close();
        }
    }
}

void ReportWindow::savePdfClick()
{
    saveAs(ReportExport::Format::Pdf);
}

void ReportWindow::saveRtfClick()
{
    saveAs(ReportExport::Format::Rtf);
}

void ReportWindow::saveXlsClick()
{
    saveAs(ReportExport::Format::Xlsx);
}

void ReportWindow::saveAs(ReportExport::Format format)
{
    // A second save is refused while one runs, and nothing is saved when no pages can be had.
    if (m_save->isRunning() || !pagesToHandOut())
        return;
    // An empty path means the save dialog gave no file, so nothing is started.
    const QString path = ReportExport::askPath(format, m_prompts, m_saveFolder, QDate::currentDate());
    if (path.isEmpty())
        return;
    // The pages as they are now: a report prepared meanwhile changes nothing of this save.
    auto pages = std::make_shared<const PreparedReport>(report.prepared());
    // The job holds the shared page copy, so the pages outlive later changes to `report` for as
    // long as the worker runs.
    m_save->start([this, pages, format, path](CommandContext &) {
        const int total = int(pages->pages.size());
        std::atomic_int written = 0;
        QString error;
        const bool saved = ReportExport::write(*pages, format, path, &error, [&] {
            // The callback counts written pages and reports every tenth and the last, e.g. 25
            // pages show 10, 20 and 25; it answers false once the worker is cancelled.
            const int page = ++written;
            if (page % 10 == 0 || page == total)
                m_save->showProgress(QStringLiteral("Сохранение: страница %1 из %2").arg(page).arg(total));
            return !m_save->isCancelled();
        });
        if (!saved)
            throw AppError(error); // shown unless "Стоп" asked for it
    });
}

void ReportWindow::designerClick()
{
    // The template's own file when there is one, so that the designer keeps what
    // it does not understand; else the template as it is held.
    const ReportTemplate &tpl = report.reportTemplate();
    TemplateDocument document;
    // With no source path, or a file that fails to load, the designer gets a document built from
    // the held template.
    if (tpl.sourcePath.isEmpty() || !document.loadFile(tpl.sourcePath, nullptr))
        document = TemplateDocument::fromTemplate(tpl);
    // The designer prepares with the same `bindings` as the window, so its preview reads the same
    // rows.
    auto prepareForDesigner = [this](const ReportTemplate &t, PreparedReport &out, QString *error) {
        return Report::prepare(t, QString(), bindings ? bindings(t) : ReportBindings(), out, error);
    };
    ReportDesigner designer(std::move(document), m_prompts, prepareForDesigner, QFileInfo(tpl.sourcePath).fileName(),
                            m_saveFolder, this);
    designer.exec();
}

void ReportWindow::keyPressEvent(QKeyEvent *event)
{
    // Only Esc without modifiers closes; every other key goes to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReportWindow::closeEvent(QCloseEvent *event)
{
    // `closed` is emitted before the close is accepted, for every close: Esc, a print, or the
    // window's close box.
    Q_EMIT closed();
    event->accept();
}

/*
 * Shows a prepared report's pages stacked vertically in a scroll area, under a toolbar for page
 * navigation and zoom. The inner Canvas keeps each page's top y at the current scale, paints only
 * pages meeting the exposed area, and frames the current page. The current page changes in two
 * ways. Navigation sets it and scrolls there, while scrolling picks the page under a point one
 * third down the viewport. Zoom is either fixed or a fit mode (width or whole page) recomputed on
 * every viewport resize. Each zoom change relays out the canvas and scrolls back to the current
 * page. Only a pointer to the report is held, so setPages must be called again for new pages.
 */
#include "app/reports/ReportPreview.h"

#include "reports/PageRenderer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Space in screen pixels above, below and between pages, and on each side.
constexpr int Gap = 16;
const QColor MoneyGreen(192, 220, 192);
// Zoom is multiplied or divided by the step and clamped. For example, two steps in from 100 % give
// 156 %, and a step out at 10 % stays at 10 %.
constexpr double MinZoom = 0.1, MaxZoom = 4.0, ZoomStep = 1.25;
} // namespace

// Paints the pages; only those in view are drawn.
class ReportPreview::Canvas : public QWidget {
public:
    explicit Canvas(ReportPreview *owner) : QWidget(owner), m_owner(owner) { setFocusPolicy(Qt::StrongFocus); }

    // Rebuilds m_tops for the current scale. For example, two 794×1123 pages at scale 1 give tops
    // 16 and 1155, and a canvas 826 wide and 2294 high. With no report the canvas is 32×16.
    void relayout()
    {
        m_tops.clear();
        int y = Gap, width = 0;
        if (const PreparedReport *r = m_owner->m_report)
            for (const ReportPage &page : r->pages) {
                m_tops.push_back(y);
                const QSize size = pageSize(page);
                y += size.height() + Gap;
                width = std::max(width, size.width());
            }
        resize(width + 2 * Gap, std::max(y, Gap));
        update();
    }
    // An index outside the layout gives 0, the canvas top.
    int pageTop(int page) const { return page >= 0 && page < int(m_tops.size()) ? m_tops[size_t(page)] : 0; }
    // Takes the last page whose top is at or above y, so any y above the first page, or within a
    // gap, belongs to the page above it or to page 0.
    int pageAt(int y) const
    {
        int page = 0;
        for (size_t i = 0; i < m_tops.size(); ++i)
            if (m_tops[i] <= y)
                page = int(i);
        return page;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        const PreparedReport *r = m_owner->m_report;
        if (!r)
            return;
        for (size_t i = 0; i < r->pages.size(); ++i) {
            const QSize size = pageSize(r->pages[i]);
            // Pages are centred across the canvas width. m_tops must come from a relayout over
            // these same pages.
            const QRect area((width() - size.width()) / 2, m_tops[i], size.width(), size.height());
            // The 4-pixel margin covers the 3-pixel frame drawn around each page.
            if (!area.adjusted(-4, -4, 4, 4).intersects(event->rect()))
                continue;
            const bool current = int(i) == m_owner->m_current;
            painter.fillRect(area.adjusted(-3, -3, 3, 3), current ? MoneyGreen : QColor(Qt::black));
            painter.fillRect(area, Qt::white);
            painter.save();
            painter.translate(area.topLeft());
            // The clip is set in screen pixels before scaling, while the renderer draws in report
            // pixels.
            painter.setClipRect(QRect(QPoint(), size));
            const double scale = this->scale();
            painter.scale(scale, scale);
            PageRenderer::paintPage(painter, *r, int(i));
            painter.restore();
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A click anywhere, gaps included, makes the page above that height current.
        m_owner->setCurrentPage(pageAt(int(event->position().y())));
        QWidget::mousePressEvent(event);
    }

public:
    // One report pixel (96 dpi) per screen pixel at 100 %.
    double scale() const { return logicalDpiX() / 96.0 * m_owner->m_zoom; }
    // For example, at 144 dpi and 100 % the scale is 1.5, so a 794-pixel-wide page takes 1191
    // screen pixels.
    QSize pageSize(const ReportPage &page) const { return (page.sizePx() * scale()).toSize(); }

private:
    ReportPreview *m_owner;
    std::vector<int> m_tops;
};

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    auto button = [&](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        bar->addWidget(b);
        return b;
    };
    m_first = button("firstPage", QStringLiteral("|◀"), QStringLiteral("Первая страница"));
    m_prior = button("priorPage", QStringLiteral("◀"), QStringLiteral("Предыдущая страница"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageNumber"));
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    bar->addWidget(m_pageCount);
    m_next = button("nextPage", QStringLiteral("▶"), QStringLiteral("Следующая страница"));
    m_last = button("lastPage", QStringLiteral("▶|"), QStringLiteral("Последняя страница"));
    bar->addSpacing(24);
    QToolButton *zoomOutButton = button("zoomOut", QStringLiteral("−"), QStringLiteral("Уменьшить (Ctrl+−)"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLevel"));
    bar->addWidget(m_zoomLabel);
    QToolButton *zoomInButton = button("zoomIn", QStringLiteral("+"), QStringLiteral("Увеличить (Ctrl++)"));
    QToolButton *fitWidthButton = button("fitWidth", QStringLiteral("По ширине"), QStringLiteral("Страница по ширине окна"));
    QToolButton *fitPageButton = button("fitPage", QStringLiteral("Страница целиком"), QStringLiteral("Вся страница в окне"));
    bar->addStretch(1);
    layout->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_canvas = new Canvas(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(m_prior, &QToolButton::clicked, this, [this] { setCurrentPage(m_current - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentPage(m_current + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount() - 1); });
    // The box is 1-based. The check skips a redundant setCurrentPage when the value already names
    // the current page.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (value - 1 != m_current)
            setCurrentPage(value - 1);
    });
    // Any scroll, by wheel, bar or code, can move the current page.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
    connect(zoomOutButton, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    connect(zoomInButton, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    connect(fitWidthButton, &QToolButton::clicked, this, &ReportPreview::fitWidth);
    connect(fitPageButton, &QToolButton::clicked, this, &ReportPreview::fitPage);
    // WidgetWithChildrenShortcut lets the keys act only while focus is inside the preview. Ctrl+=
    // is an extra zoom-in key beside the standard sequence.
    auto shortcut = [this](const QKeySequence &keys, void (ReportPreview::*slot)()) {
        auto *s = new QShortcut(keys, this, this, slot);
        s->setContext(Qt::WidgetWithChildrenShortcut);
    };
    shortcut(QKeySequence::ZoomIn, &ReportPreview::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &ReportPreview::zoomIn);
    shortcut(QKeySequence::ZoomOut, &ReportPreview::zoomOut);
    // Ctrl+wheel zooming and refitting on resize are handled in eventFilter.
    m_scroll->viewport()->installEventFilter(this);
    // Starts with no pages (box range 0..0) at 100 %.
    updateNavigation();
    applyZoom(1.0);
}

void ReportPreview::setZoom(double zoom)
{
    // Any explicit zoom ends fitting, so later resizes keep it.
    m_fit = Fit::None;
    applyZoom(zoom);
}

void ReportPreview::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void ReportPreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void ReportPreview::fitWidth()
{
    m_fit = Fit::Width;
    refit();
}

void ReportPreview::fitPage()
{
    m_fit = Fit::Page;
    refit();
}

// The zoom that makes the current page fit the view, by the chosen measure.
void ReportPreview::refit()
{
    if (m_fit == Fit::None || pageCount() == 0)
        return;
    // The page size at 100 % in screen pixels. std::max guards the index should m_current be -1.
    const QSizeF page = m_report->pages[size_t(std::max(m_current, 0))].sizePx() * (logicalDpiX() / 96.0);
    const QSize view = m_scroll->viewport()->size() - QSize(2 * Gap, 2 * Gap);
    if (page.isEmpty() || view.isEmpty())
        return;
    // For example, a 800-pixel viewport leaves 768 after the gaps, and a 794-pixel page then fits
    // width at about 97 %.
    const double byWidth = view.width() / page.width();
    applyZoom(m_fit == Fit::Width ? byWidth : std::min(byWidth, view.height() / page.height()));
}

void ReportPreview::applyZoom(double zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // The page in view stays in view.
    const int page = m_current;
    m_zoom = zoom;
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(zoom * 100)));
    m_canvas->relayout();
    // Half a gap above the top keeps the page's frame visible.
    if (page >= 0)
        m_scroll->verticalScrollBar()->setValue(m_canvas->pageTop(page) - Gap / 2);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            // The Ctrl+wheel event is consumed even with no vertical delta; without Ctrl the wheel
            // scrolls as usual.
            if (wheel->modifiers() & Qt::ControlModifier) {
                if (wheel->angleDelta().y() > 0)
                    zoomIn();
                else if (wheel->angleDelta().y() < 0)
                    zoomOut();
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            // A resize refits only in a fit mode; a fixed zoom is kept.
            refit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportPreview::setPages(const PreparedReport *report)
{
    m_report = report;
    // The first page becomes current, or -1 when there are none; navigation and drawing treat -1
    // as no page.
    m_current = pageCount() > 0 ? 0 : -1;
    m_canvas->relayout();
    m_scroll->verticalScrollBar()->setValue(0);
    updateNavigation();
    // Refit comes last because it needs the new pages and current page; it also scrolls to page
    // one.
    refit();
}

int ReportPreview::pageCount() const
{
    return m_report ? int(m_report->pages.size()) : 0;
}

void ReportPreview::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    // Clamping makes first/prior at page one and next/last at the end harmless.
    page = std::clamp(page, 0, pageCount() - 1);
    m_current = page;
    const int top = m_canvas->pageTop(page) - Gap / 2;
    // It scrolls only when followScroll would not already pick this page, so clicking a partly
    // visible page does not jump the view.
    if (m_canvas->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3) != page)
        m_scroll->verticalScrollBar()->setValue(top);
    m_canvas->update();
    updateNavigation();
}

// Scrolling makes the page in the upper part of the view the current one.
void ReportPreview::followScroll()
{
    if (pageCount() == 0)
        return;
    // The probe sits a third of the way down the viewport, so a page counts as current once it
    // fills most of the upper view.
    const int page = m_canvas->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3);
    if (page != m_current) {
        m_current = page;
        m_canvas->update();
        updateNavigation();
    }
}

void ReportPreview::updateNavigation()
{
    const int count = pageCount();
    // Signals are blocked so that setting the box does not feed back into setCurrentPage. With no
    // pages the range is 0..0 and the value 0 (m_current + 1).
    m_pageBox->blockSignals(true);
    m_pageBox->setRange(count ? 1 : 0, count);
    m_pageBox->setValue(m_current + 1);
    m_pageBox->blockSignals(false);
    m_pageCount->setText(QStringLiteral("из %1").arg(count));
    m_first->setEnabled(m_current > 0);
    m_prior->setEnabled(m_current > 0);
    // All four buttons are disabled when m_current is -1; next and last also switch off on the
    // final page.
    m_next->setEnabled(m_current >= 0 && m_current < count - 1);
    m_last->setEnabled(m_current >= 0 && m_current < count - 1);
}

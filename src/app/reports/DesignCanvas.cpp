/*
 * Draws one report template page and lets the mouse select, move and resize its objects. Band
 * positions come from origin, which stacks bands by their Top. bandRect and objectRect build on
 * origin, and painting, hit tests and the selection frame all use them. Objects are painted
 * through PageRenderer by turning each into a ReportItem on a throwaway one-page PreparedReport. A
 * drag changes only m_dragRect and leaves m_page untouched. The result leaves as objectChanged, so
 * a move lasts only once the owner sets a new page.
 */
#include "app/reports/DesignCanvas.h"

#include "reports/PageRenderer.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The grip at an object's lower right corner that resizes it.
constexpr double Grip = 6;
constexpr double BandGap = 4; // drawn between bands so their edges show
} // namespace

DesignCanvas::DesignCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("canvas"));
    // Without mouse tracking, move events arrive only while a button is held, which is all the
    // drag code uses.
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

void DesignCanvas::setPage(const TemplatePage &page)
{
    m_page = page;
    // Keeps the selection inside the new page. A band index past the end clears both band and
    // object; an object index past its band's end clears only the object.
    if (m_band >= int(m_page.bands.size()))
        m_band = m_object = -1;
    else if (m_band >= 0 && m_object >= int(m_page.bands[size_t(m_band)].objects.size()))
        m_object = -1;
    // The size hint depends on the bands, so layouts are told it may have changed.
    updateGeometry();
    update();
}

void DesignCanvas::select(int band, int object)
{
    m_band = band;
    m_object = object;
    update();
}

QPointF DesignCanvas::origin(int band) const
{
    // Bands stack in the order of their Top, as they print.
    double y = m_page.marginsMm.top() * ReportPixelsPerMm;
    const double top = m_page.bands[size_t(band)].top;
    // Example: three bands with tops 50, 0, 50 and heights 20, 30, 10. For band 2 (top 50), band 1
    // (lower top) and band 0 (same top, lower index) come first. So y = top margin + (30+4) +
    // (20+4). Equal tops fall back to list order.
    for (size_t i = 0; i < m_page.bands.size(); ++i) {
        const TemplateBand &b = m_page.bands[i];
        if (b.top < top || (b.top == top && int(i) < band))
            y += b.height + BandGap;
    }
    return {m_page.marginsMm.left() * ReportPixelsPerMm, y};
}

QRectF DesignCanvas::bandRect(int band) const
{
    // Width is the paper width minus the left and right margins, converted from millimetres by
    // ReportPixelsPerMm. The height is the band's own height, added in pixels as origin does.
    const double width = (m_page.paperMm.width() - m_page.marginsMm.left() - m_page.marginsMm.right()) * ReportPixelsPerMm;
    return QRectF(origin(band), QSizeF(width, m_page.bands[size_t(band)].height));
}

QRectF DesignCanvas::objectRect(int band, int object) const
{
    // Object rectangles are stored relative to their band, so they are shifted by the band's
    // origin.
    return m_page.bands[size_t(band)].objects[size_t(object)].rect.translated(origin(band));
}

QSize DesignCanvas::sizeHint() const
{
    double height = m_page.marginsMm.top() * ReportPixelsPerMm;
    for (const TemplateBand &b : m_page.bands)
        height += b.height + BandGap;
    // Sums every band plus its gap between the margins, but never less than the paper height, so a
    // short template still shows a whole sheet. The +1 covers truncation by int().
    height = std::max(height + m_page.marginsMm.bottom() * ReportPixelsPerMm, m_page.paperMm.height() * ReportPixelsPerMm);
    return QSize(int(m_page.paperMm.width() * ReportPixelsPerMm) + 1, int(height) + 1);
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = sizeHint();
    // Only the page area is white; the grey window palette shows around it.
    painter.fillRect(QRect(QPoint(), size), Qt::white);

    // The objects as a page of their own, drawn by the report's painting code.
    PreparedReport sheet;
    sheet.pages.emplace_back();
    for (size_t b = 0; b < m_page.bands.size(); ++b) {
        const TemplateBand &band = m_page.bands[b];
        const QRectF r = bandRect(int(b));
        painter.fillRect(r, QColor(0xF4, 0xF4, 0xF8));
        painter.setPen(QPen(QColor(0xB0, 0xB0, 0xC0), 1, Qt::DashLine));
        painter.drawRect(r);
        for (size_t o = 0; o < band.objects.size(); ++o) {
            const TemplateObject &object = band.objects[o];
            ReportItem item;
            item.kind = object.kind == TemplateObject::Memo   ? ReportItem::Text
                      : object.kind == TemplateObject::Line   ? ReportItem::Line
                      : object.shape == TemplateObject::Ellipse ? ReportItem::Ellipse
                                                                : ReportItem::Rectangle;
            // The object being dragged is drawn at its drag rectangle, so it follows the mouse
            // before the page changes.
            item.rect = int(b) == m_band && int(o) == m_object && m_drag != None ? m_dragRect.translated(r.topLeft())
                                                                                 : object.rect.translated(r.topLeft());
            // A data-bound object shows its binding as [dataset."field"] in place of its text.
            item.text = object.dataField.isEmpty() ? object.text
                                                   : QStringLiteral("[%1.\"%2\"]").arg(object.dataSet, object.dataField);
            // Each item gets its own style entry, referred to by its index in sheet.styles.
            item.style = int(sheet.styles.size());
            sheet.styles.push_back(object.style);
            sheet.pages.front().items.push_back(item);
        }
    }
    PageRenderer::paintPage(painter, sheet, 0);

    // Band names and the selection frame are drawn after PageRenderer, so they stay on top of the
    // objects.
    for (size_t b = 0; b < m_page.bands.size(); ++b) {
        const QRectF r = bandRect(int(b));
        painter.setPen(QColor(0x60, 0x60, 0x90));
        QFont small = font();
        small.setPointSizeF(7);
        painter.setFont(small);
        // Each band's name sits just to the right of the band, in small type.
        painter.drawText(QRectF(r.right() + 4, r.top(), 200, 14), Qt::AlignLeft | Qt::AlignTop, m_page.bands[b].name);
    }
    if (m_band >= 0 && m_object >= 0) {
        const QRectF r = m_drag != None ? m_dragRect.translated(origin(m_band)) : objectRect(m_band, m_object);
        painter.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.normalized());
        // The grip square is drawn inside the corner. mousePressEvent hit-tests a box twice that
        // size, centred on the corner.
        painter.fillRect(QRectF(r.bottomRight() - QPointF(Grip, Grip), QSizeF(Grip, Grip)), QColor(0, 90, 220));
    } else if (m_band >= 0) {
        painter.setPen(QPen(QColor(0, 90, 220), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bandRect(m_band));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    // The selected object's grip first, then the topmost object under the mouse.
    if (m_band >= 0 && m_object >= 0) {
        const QRectF r = objectRect(m_band, m_object).normalized();
        // Example: a corner at (100, 50) makes presses from (94, 44) to (106, 56) start a resize.
        // The grip can therefore be caught slightly outside the object as well.
        if (QRectF(r.bottomRight() - QPointF(Grip, Grip), QSizeF(Grip * 2, Grip * 2)).contains(at)) {
            m_drag = Resize;
            m_pressAt = at;
            m_startRect = m_dragRect = m_page.bands[size_t(m_band)].objects[size_t(m_object)].rect;
            return;
        }
    }
    int band = -1, object = -1;
    // Searches backwards from the last band and last object, so the object drawn last wins, and
    // the loop stops after a band where an object was hit. Objects get two pixels of slack so thin
    // lines can be hit. A press on a band's empty area selects only the band.
    for (int b = int(m_page.bands.size()) - 1; b >= 0 && object < 0; --b) {
        const auto &objects = m_page.bands[size_t(b)].objects;
        for (int o = int(objects.size()) - 1; o >= 0; --o)
            if (objectRect(b, o).normalized().adjusted(-2, -2, 2, 2).contains(at)) {
                band = b;
                object = o;
                break;
            }
        if (object < 0 && bandRect(b).contains(at))
            band = b;
    }
    // The canvas shows the new selection before emitting, so a connected owner finds it already
    // drawn.
    select(band, object);
    Q_EMIT selected(band, object);
    // Only an object starts a move; pressing on a band or on empty canvas leaves m_drag at None.
    if (object >= 0) {
        m_drag = Move;
        m_pressAt = at;
        m_startRect = m_dragRect = m_page.bands[size_t(band)].objects[size_t(object)].rect;
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == None)
        return;
    const QPointF delta = event->position() - m_pressAt;
    if (m_drag == Move)
        m_dragRect = m_startRect.translated(delta);
    else
        m_dragRect = QRectF(m_startRect.topLeft(), QSizeF(std::max(2.0, m_startRect.width() + delta.x()),
                                                           std::max(2.0, m_startRect.height() + delta.y())));
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == None || event->button() != Qt::LeftButton)
        return;
    // The release position is applied as a final move, so the last pointer offset counts.
    mouseMoveEvent(event);
    m_drag = None;
    // A click without movement emits nothing.
    if (m_dragRect != m_startRect)
        Q_EMIT objectChanged(m_band, m_object, m_dragRect);
    update();
}

/*
 * Paints one page of a prepared report with a QPainter, in three passes over the items. The first
 * pass draws fills, shapes and pictures, the second texts, and the third lines and frames, so
 * frames lie above text and text above fills. Fonts are built per style on first use and cached
 * for the call. Point sizes are scaled to the painter's 96-dpi space. A one-line text is shaped
 * once and squeezed when too wide; a wrapping text is laid out by TextFit and drawn line by line.
 */
#include "reports/PageRenderer.h"

#include "reports/TextFit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace PageRenderer
{

// The lookup ignores case and surrounding blanks. A name that is not in the table comes back
// exactly as given, untrimmed.
QString installedFamily(const QString &family)
{
    static const QHash<QString, QString> map{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
    };
    return map.value(family.trimmed().toLower(), family);
}

QFont font(const ReportFont &f, const QPaintDevice *device)
{
    QFont font(installedFamily(f.family));
    // Point sizes are resolved against the device resolution; the painter's scale
    // already maps 96-dpi pixels onto the device.
    const int dpi = device ? device->logicalDpiY() : 96;
    // For example, a 10 pt font on a 600-dpi device becomes 1.6 pt, and the painter's 6.25 scale
    // brings it back to 10 pt on paper. On a 96-dpi screen it stays 10 pt.
    font.setPointSizeF(f.pointSize * 96.0 / dpi);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QRectF pictureArea(const QRectF &box, const ReportItemStyle &style, const QSizeF &imageSize)
{
    QSizeF size = imageSize;
    // A stretched picture takes the box size, or with keepAspectRatio the largest size of its own
    // proportions that fits (a 200×100 image in a 100×100 box becomes 100×50). Either way it is
    // then bounded by the box.
    if (style.pictureStretched)
        size = style.keepAspectRatio ? size.scaled(box.size(), Qt::KeepAspectRatio) : box.size();
    QRectF area(box.topLeft(), size.boundedTo(box.size()));
    if (style.pictureCentered)
        area.moveCenter(box.center());
    return area;
}

namespace
{

QPen pen(const ReportFrame &frame)
{
    // An invalid colour draws black, and widths under 0.1 are raised to 0.1, so a zero-width frame
    // still draws as a thin scaled line.
    QPen p(frame.color.isValid() ? frame.color : QColor(Qt::black));
    p.setWidthF(std::max(0.1, frame.width));
    p.setStyle(frame.style);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void drawLine(QPainter &painter, const ReportFrame &frame, QPointF a, QPointF b)
{
    if (!frame.isDouble) {
        painter.setPen(pen(frame));
        painter.drawLine(a, b);
        return;
    }
    // Two thin lines either side of the path.
    ReportFrame thin = frame;
    thin.width = std::max(0.5, frame.width / 3);
    painter.setPen(pen(thin));
    const QLineF line(a, b);
    // The normal is the line's direction turned 90 degrees and scaled to the frame width. For
    // example, a line from (0,0) to (10,0) with width 3 draws 1-wide lines at y=3 and y=-3. A
    // zero-length line keeps a zero normal.
    QPointF normal(-line.dy(), line.dx());
    const double length = std::hypot(normal.x(), normal.y());
    if (length > 0)
        normal *= frame.width / length;
    painter.drawLine(a + normal, b + normal);
    painter.drawLine(a - normal, b - normal);
}

// Fonts and metrics of the styles, made once per page.
struct StyleFonts {
    QFont font;
    QFontMetricsF metrics;
};

QPointF lineOrigin(const ReportItemStyle &style, const QRectF &inner, double width, double height)
{
    // Any horizontal alignment other than right or centre, block included, starts at the left
    // edge. Any vertical alignment other than middle or bottom starts at the top.
    const double x = style.hAlign == ReportItemStyle::AlignRight    ? inner.right() - width
                     : style.hAlign == ReportItemStyle::AlignCenter ? inner.left() + (inner.width() - width) / 2
                                                                    : inner.left();
    const double y = style.vAlign == ReportItemStyle::AlignMiddle   ? inner.top() + (inner.height() - height) / 2
                     : style.vAlign == ReportItemStyle::AlignBottom ? inner.bottom() - height
                                                                    : inner.top();
    return {x, y};
}

// A text that wraps or has line breaks: the lines TextFit lays out, as many as
// the box holds whole (at least the first), never a sliver of the next. A
// justified line but a paragraph's last is spread by widening its spaces.
void drawLines(QPainter &painter, const ReportItem &item, const ReportItemStyle &style, const StyleFonts &fonts,
               TextFit &fit, const QRectF &inner)
{
    const std::vector<TextFit::Line> lines = fit.lines(item);
    const double lineHeight = fonts.metrics.height();
    // A half-unit allowance lets a box a hair short of n lines still hold n. Height 49.6 with line
    // height 10 gives floor(5.01) = 5, while 45 gives 4. A zero line height shows one line.
    const size_t fitting = lineHeight > 0 ? size_t(std::max(1.0, std::floor((inner.height() + 0.5) / lineHeight))) : 1;
    const size_t shown = std::min(lines.size(), fitting);
    // Lines are laid out at the inner width divided by the scale, and the painter's x-scale brings
    // them back. For example, scale 0.5 over 100 units lays out 200.
    const double scale = std::clamp(double(item.textScale), 0.01, 1.0);
    const double width = inner.width() / scale;
    // The block of shown lines is aligned as a whole in the box; alignment within each line is
    // left to the text option.
    const QPointF origin = lineOrigin(style, inner, inner.width(), double(shown) * lineHeight);
    QTextOption option;
    option.setAlignment(style.hAlign == ReportItemStyle::AlignRight    ? Qt::AlignRight
                        : style.hAlign == ReportItemStyle::AlignCenter ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    painter.save();
    painter.setClipRect(item.rect);
    painter.translate(origin.x(), origin.y());
    painter.scale(scale, 1);
    for (size_t i = 0; i < shown; ++i) {
        const TextFit::Line &l = lines[i];
        QString text = item.text.mid(l.start, l.length);
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        QFont font = fonts.font;
        const bool lastOfParagraph = l.start + l.length >= l.paragraphEnd;
        if (style.hAlign == ReportItemStyle::AlignBlock && !lastOfParagraph && text.contains(QLatin1Char(' '))) {
            // Justification spreads the unused width evenly over the spaces as word spacing. For
            // example, width 200 and a 170-wide text with 3 spaces adds 10 per space. A line that
            // is already too wide gets none.
            const double spare = width - QFontMetricsF(font, painter.device()).horizontalAdvance(text);
            font.setWordSpacing(std::max(0.0, spare / double(text.count(QLatin1Char(' ')))));
        }
        QTextLayout layout(text, font, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(width);
            // Each line is placed at its index times the style's line height, the same height used
            // to count the fitting lines.
            line.setPosition(QPointF(0, double(i) * lineHeight));
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
    }
    painter.restore();
}

void drawText(QPainter &painter, const ReportItem &item, const ReportItemStyle &style, const StyleFonts &fonts,
              TextFit &fit)
{
    // The gaps inset the text on every side; a box no wider than its two horizontal gaps draws no
    // text.
    const QRectF inner = item.rect.adjusted(style.gapX, style.gapY, -style.gapX, -style.gapY);
    if (item.text.isEmpty() || inner.width() <= 0)
        return;
    painter.setFont(fonts.font);
    painter.setPen(style.font.color.isValid() ? style.font.color : QColor(Qt::black));
    if (!TextFit::isOneLine(item.text, style)) {
        drawLines(painter, item, style, fonts, fit, inner);
        return;
    }
    // Shape the line once, measure it and draw the shaped line: much cheaper
    // than a text layout with wrapping per cell.
    QTextLayout layout(item.text, fonts.font, painter.device());
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const double width = line.naturalTextWidth();
    // A line more than half a unit wider than the box is squeezed to fit exactly; for example, 150
    // in 100 gives a scale of 2/3. A smaller overrun is drawn unscaled.
    const double scale = width > inner.width() + 0.5 ? inner.width() / width : 1;
    const double height = fonts.metrics.height();
    const QPointF origin = lineOrigin(style, inner, width * scale, height);
    // Save, clip and restore happen only when the line overruns the box vertically or is squeezed;
    // otherwise the shaped line is drawn straight at its origin.
    const bool clip = origin.y() < item.rect.top() || origin.y() + height > item.rect.bottom() + 0.5;
    if (!clip && scale == 1) {
        layout.draw(&painter, origin);
        return;
    }
    painter.save();
    if (clip)
        painter.setClipRect(item.rect);
    painter.translate(origin);
    painter.scale(scale, 1);
    layout.draw(&painter, QPointF(0, 0));
    painter.restore();
}

void drawPicture(QPainter &painter, const ReportItem &item, const ReportItemStyle &style, const QImage &image)
{
    if (image.isNull() || item.rect.isEmpty())
        return;
    const QRectF target = pictureArea(item.rect, style, image.size());
    painter.save();
    painter.setClipRect(item.rect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image);
    painter.restore();
}

} // namespace

void paintPage(QPainter &painter, const PreparedReport &report, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= int(report.pages.size()))
        return;
    const ReportPage &page = report.pages[size_t(pageIndex)];
    // There is one optional slot per style, filled in the text pass, so only styles that text
    // items on this page use build fonts. The cache is rebuilt on each call because the metrics
    // depend on the painter's device.
    std::vector<std::optional<StyleFonts>> fonts(report.styles.size());
    TextFit fit(report.styles);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Three passes (backgrounds and shapes, texts, lines and frames) keep pen and
    // font changes few: long reports alternate them on every cell otherwise.
    for (const ReportItem &item : page.items) {
        // item.style indexes report.styles without a check, so every item's style must be in
        // range.
        const ReportItemStyle &style = report.styles[size_t(item.style)];
        const QRectF &r = item.rect;
        // Text and picture items get only their background here; their frames come in the third
        // pass. Every other kind except lines is filled and outlined at once.
        if (item.kind == ReportItem::Text || item.kind == ReportItem::Picture) {
            if (style.fill.isValid())
                painter.fillRect(r, style.fill);
            // A picture index outside report.pictures leaves only the background.
            if (item.kind == ReportItem::Picture && style.picture >= 0 &&
                size_t(style.picture) < report.pictures.size())
                drawPicture(painter, item, style, report.pictures[size_t(style.picture)]);
        } else if (item.kind != ReportItem::Line) {
            painter.setPen(pen(style.frame));
            painter.setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush(Qt::NoBrush));
            if (item.kind == ReportItem::Ellipse)
                painter.drawEllipse(r);
            else if (item.kind == ReportItem::RoundRectangle)
                painter.drawRoundedRect(r, 8, 8);
            else
                painter.drawRect(r);
            // The brush is reset so that the later frame rectangles are drawn unfilled.
            painter.setBrush(Qt::NoBrush);
        }
    }
    for (const ReportItem &item : page.items) {
        if (item.kind != ReportItem::Text)
            continue;
        const ReportItemStyle &style = report.styles[size_t(item.style)];
        auto &cached = fonts[size_t(item.style)];
        if (!cached) {
            const QFont qfont = font(style.font, painter.device());
            cached = StyleFonts{qfont, QFontMetricsF(qfont, painter.device())};
        }
        drawText(painter, item, style, *cached, fit);
    }
    for (const ReportItem &item : page.items) {
        const ReportItemStyle &style = report.styles[size_t(item.style)];
        const QRectF &r = item.rect;
        const ReportFrame &f = style.frame;
        // A line item runs from its rect's top-left corner by its width and height, so a zero
        // height gives a horizontal line.
        if (item.kind == ReportItem::Line) {
            drawLine(painter, f, r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
        } else if ((item.kind == ReportItem::Text || item.kind == ReportItem::Picture) && f.sides == 15 &&
                   !f.isDouble) {
            painter.setPen(pen(f));
            painter.drawRect(r);
        } else if (item.kind == ReportItem::Text || item.kind == ReportItem::Picture) {
            if (f.sides & ReportFrame::Left)
                drawLine(painter, f, r.topLeft(), r.bottomLeft());
            if (f.sides & ReportFrame::Right)
                drawLine(painter, f, r.topRight(), r.bottomRight());
            if (f.sides & ReportFrame::Top)
                drawLine(painter, f, r.topLeft(), r.topRight());
            if (f.sides & ReportFrame::Bottom)
                drawLine(painter, f, r.bottomLeft(), r.bottomRight());
        }
    }
    painter.restore();
}

} // namespace PageRenderer

#pragma once

#include "reports/ReportPage.h"

#include <QFont>

class QPainter;
class QPaintDevice;

// Draws prepared pages with QPainter: the one drawing code behind the preview,
// the printer and the PDF file.
namespace PageRenderer
{

// The installed font for a family a template names: Arial and Tahoma come from
// metric-compatible families so texts keep their widths everywhere.
QString installedFamily(const QString &family);
// A font for a device whose logical unit is one pixel at 96 dpi.
QFont font(const ReportFont &font, const QPaintDevice *device);
// Where a picture of `imageSize` (pixels at 96 dpi) goes in its box: over the
// whole box or at its own size, in proportion where asked, centred where
// asked, never outside the box.
QRectF pictureArea(const QRectF &box, const ReportItemStyle &style, const QSizeF &imageSize);
// Paints one page; the painter's logical unit must be one pixel at 96 dpi with
// the page's top-left corner at the origin. A one-line text wider than its box
// is drawn horizontally narrowed until it fits; wrapping texts wrap.
void paintPage(QPainter &painter, const PreparedReport &report, int page);

} // namespace PageRenderer

#pragma once

#include "reports/ReportPage.h"

#include <QFont>

class QPainter;

// Draws prepared pages with QPainter: the one drawing code behind the preview,
// the printer and the PDF file.
namespace PageRenderer {

// The installed font for a family a template names: Arial and Tahoma come from
// metric-compatible families so texts keep their widths everywhere.
QString installedFamily(const QString &family);
// A font for a painter whose logical unit is one pixel at 96 dpi.
QFont font(const ReportFont &font, const QPainter &painter);
// Paints one page; the painter's logical unit must be one pixel at 96 dpi with
// the page's top-left corner at the origin.
void paintPage(QPainter &painter, const PreparedReport &report, int page);

} // namespace PageRenderer

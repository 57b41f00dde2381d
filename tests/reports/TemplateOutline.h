/*
 * templateOutline turns a ReportTemplate into lines: first the data set names, then for each page
 * a page line, each of its band lines and, indented by two spaces, each object's line. Two
 * outlines are compared with plain QStringList equality, so the order of pages, bands and objects
 * counts as much as their values.
 */
#pragma once

#include "reports/ReportTemplate.h"

#include <QStringList>

// A template as lines of text, one per page, band and object, with everything the
// engine reads of them: two templates lay out alike when their outlines are equal.
inline QStringList templateOutline(const ReportTemplate &tpl)
{
    // Writes "left,top widthxheight" with three decimals, so QRectF(0, 0, 300, 20) gives
    // "0.000,0.000 300.000x20.000" and values that differ only past the third decimal print alike.
    auto rect = [](const QRectF &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.left(), 0, 'f', 3).arg(r.top(), 0, 'f', 3).arg(r.width(), 0, 'f', 3).arg(r.height(), 0, 'f', 3);
    };
    QStringList out;
    out << QStringLiteral("datasets %1").arg(tpl.dataSetNames.join(QLatin1Char(',')));
    for (const TemplatePage &page : tpl.pages) {
        out << QStringLiteral("page %1 %2x%3 %4,%5,%6,%7")
                   .arg(page.name)
                   .arg(page.paperMm.width())
                   .arg(page.paperMm.height())
                   .arg(page.marginsMm.left())
                   .arg(page.marginsMm.top())
                   .arg(page.marginsMm.right())
                   .arg(page.marginsMm.bottom());
        for (const TemplateBand &band : page.bands) {
            out << QStringLiteral("band %1 %2 top %3 height %4 data %5 rows %6 cond %7")
                       .arg(band.name)
                       .arg(band.kind)
                       .arg(band.top, 0, 'f', 3)
                       .arg(band.height, 0, 'f', 3)
                       .arg(band.dataSet)
                       .arg(band.rowCount)
                       .arg(band.condition);
            for (const TemplateObject &o : band.objects) {
                const ReportItemStyle &s = o.style;
                // The three-string arg call fills %5, %6 and %7 in one step. Bold, italic and
                // underline print side by side with no separator. Point sizes become pixels, so 9
                // pt × 96 / 72 gives 12. An invalid fill prints as "none" and so differs from
                // every colour.
                out << QStringLiteral("  %1 %2 %3 text[%4] field[%5.%6] font %7 %8px %9%10%11 %12 align %13/%14 "
                                      "frame %15 %16 %17 fill %18 format %19 %20 wrap %21")
                           .arg(o.name)
                           .arg(o.kind)
                           .arg(rect(o.rect))
                           .arg(o.text)
                           .arg(o.dataSet, o.dataField, s.font.family)
                           .arg(qRound(s.font.pointSize * 96 / 72)) // files hold whole pixels
                           .arg(s.font.bold)
                           .arg(s.font.italic)
                           .arg(s.font.underline)
                           .arg(s.font.color.name())
                           .arg(s.hAlign)
                           .arg(s.vAlign)
                           .arg(s.frame.sides)
                           .arg(s.frame.width)
                           .arg(int(s.frame.style))
                           .arg(s.fill.isValid() ? s.fill.name() : QStringLiteral("none"))
                           .arg(o.format.kind)
                           .arg(o.format.pattern)
                           .arg(s.wordWrap);
            }
        }
    }
    return out;
}

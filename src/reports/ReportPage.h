#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

// The prepared report: pages of positioned text, lines and boxes. Everything the
// preview, the printer and the exporters draw comes from here; positions are in
// pixels at 96 dpi from the page's top-left corner.
constexpr double ReportPixelsPerMm = 96.0 / 25.4;

struct ReportFont {
    QString family = QStringLiteral("Arial"); // as the template names it
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
};

struct ReportFrame {
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int sides = 0;
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    bool isDouble = false;
};

// How a page item looks; shared by every item that a template object produced.
struct ReportItemStyle {
    enum HAlign { AlignLeft, AlignRight, AlignCenter, AlignBlock };
    enum VAlign { AlignTop, AlignMiddle, AlignBottom };
    ReportFont font;
    HAlign hAlign = AlignLeft;
    VAlign vAlign = AlignTop;
    bool wordWrap = true;
    double gapX = 2;
    double gapY = 1;
    QColor fill;         // invalid: no background
    ReportFrame frame;   // text frame, or the pen of a line or shape
    QString datePattern; // the date format a text showing a date was written with
    // Pictures: the image (index into the report's pictures, -1 for none),
    // drawn over the whole box or at its own size, keeping its proportions,
    // centred or from the top-left corner.
    int picture = -1;
    bool pictureStretched = true;
    bool keepAspectRatio = true;
    bool pictureCentered = false;
};

struct ReportItem {
    enum Kind : quint8 { Text, Line, Rectangle, RoundRectangle, Ellipse, Picture };
    // The band kind an item came from: exporters keep page headers and footers apart.
    enum Region : quint8 { Body, PageHeader, PageFooter };
    Kind kind = Text;
    Region region = Body;
    // A text that shows one value: exporters that keep values write `number`
    // (for a date: days since 1899-12-30, the time as the fraction) instead of
    // the formatted text.
    enum Value : quint8 { NoValue, Number, Date };
    Value value = NoValue;
    // Below 1 when a one-line text is wider than its box, or a word of a
    // wrapping text (a number, say) is: it is drawn horizontally scaled by
    // this much, never clipped and never split.
    float textScale = 1;
    double number = 0;
    int style = 0; // index into PreparedReport::styles
    QRectF rect;   // a line runs from topLeft() to bottomRight(); its height may be negative
    QString text;
};

struct ReportPage {
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10}; // of the template page it was laid out from
    std::vector<ReportItem> items;
    QSizeF sizePx() const { return paperMm * ReportPixelsPerMm; }
};

struct PreparedReport {
    std::vector<ReportPage> pages;
    std::vector<ReportItemStyle> styles;
    std::vector<QImage> pictures;
};

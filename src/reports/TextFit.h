#pragma once

#include "reports/ReportPage.h"

#include <QFontMetricsF>
#include <QHash>
#include <memory>
#include <vector>

// Measures texts against their boxes, so that a number or a code too wide for
// its column is drawn narrower instead of being cut off or split, and lays
// wrapping texts out in lines. A text wraps only at ordinary spaces and line
// breaks: numbers, grouped with no-break spaces, stay whole. Widths are summed
// from the advances of the characters of the style's font (kerning is off
// wherever the pages are drawn), cached per font, at 96 pixels per inch.
class TextFit
{
public:
    explicit TextFit(const std::vector<ReportItemStyle> &styles) : m_styles(styles) {}

    // A text that is never wrapped: no line break, and either no word wrap or a
    // single word (which no wrapping could split).
    static bool isOneLine(const QString &text, const ReportItemStyle &style);
    static constexpr double NoLimit = 1e9;
    // Whether texts can be measured: a program with no GUI application has no fonts.
    static bool canMeasure();
    // The width inside the box divided by the width of the widest part that
    // may not be split: the whole of a one-line text, the widest word of a
    // wrapping one (below 1: it does not fit). NoLimit without fonts.
    double ratio(const ReportItem &item);
    // The horizontal scale a text is drawn with: 1, or below 1 when it is too wide.
    float scale(const ReportItem &item);

    // One line of a laid-out text: a range of the text, and the paragraph
    // (the text between line breaks) it belongs to.
    struct Line {
        qsizetype start = 0, length = 0;
        qsizetype paragraphStart = 0, paragraphEnd = 0;
    };
    // The lines a text takes at the width of its box, narrowed by its textScale.
    std::vector<Line> lines(const ReportItem &item);
    // The height of one line of the style's font.
    double lineHeight(int style);
    // What a text needs: the height of its lines, and the width of its widest
    // paragraph on one line, each with the box's inner gaps.
    double textHeight(const ReportItem &item);
    double textWidth(const ReportItem &item);

private:
    struct Metrics {
        explicit Metrics(const QFontMetricsF &m) : metrics(m), common(0x500, -1) {}
        QFontMetricsF metrics;
        std::vector<float> common; // Latin and Cyrillic, by code
        QHash<char16_t, float> other;
        double advance(char16_t c);
        double width(QStringView text);
    };
    Metrics &metrics(int style);

    const std::vector<ReportItemStyle> &m_styles;
    std::vector<Metrics *> m_byStyle;                  // into m_byFont, filled as styles are met
    QHash<QString, std::shared_ptr<Metrics>> m_byFont; // styles of one font share its metrics
};

#pragma once

#include "reports/ReportPage.h"

#include <QFontMetricsF>
#include <QHash>
#include <memory>
#include <vector>

// Measures one-line texts against the width of their boxes, so that a number or
// a code too wide for its column is drawn narrower instead of being cut off.
// Widths are summed from the advances of the characters of the style's font
// (kerning is off wherever the pages are drawn), cached per style.
class TextFit
{
public:
    explicit TextFit(const std::vector<ReportItemStyle> &styles) : m_styles(styles) {}

    // A text that is never wrapped: no line break, and either no word wrap or a
    // single word (which no wrapping could split).
    static bool isOneLine(const QString &text, const ReportItemStyle &style);
    static constexpr double NoLimit = 1e9;
    // The width inside the box divided by the width a one-line text needs (below
    // 1: it does not fit). NoLimit for other texts, and without a font system
    // (a program with no GUI application).
    double ratio(const ReportItem &item);
    // The same for the whole text set on one line, wrapping or not (NoLimit for
    // a text with line breaks).
    double lineRatio(const ReportItem &item);
    // The horizontal scale a text is drawn with: 1, or below 1 when it is too wide.
    float scale(const ReportItem &item);

private:
    struct Metrics {
        explicit Metrics(const QFontMetricsF &m) : metrics(m), common(0x500, -1) {}
        QFontMetricsF metrics;
        std::vector<float> common; // Latin and Cyrillic, by code
        QHash<char16_t, float> other;
        double advance(char16_t c);
    };

    const std::vector<ReportItemStyle> &m_styles;
    std::vector<std::unique_ptr<Metrics>> m_metrics;
};

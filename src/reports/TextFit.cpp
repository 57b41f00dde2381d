#include "reports/TextFit.h"

#include "reports/PageRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <algorithm>

double TextFit::Metrics::advance(char16_t c)
{
    if (c < common.size()) {
        float &a = common[c];
        if (a < 0)
            a = float(metrics.horizontalAdvance(QChar(c)));
        return a;
    }
    auto it = other.find(c);
    if (it == other.end())
        it = other.insert(c, float(metrics.horizontalAdvance(QChar(c))));
    return *it;
}

float TextFit::scale(const ReportItem &item)
{
    // Half a pixel of overhang is rounding, not a text that does not fit.
    const double r = ratio(item);
    const double room = item.rect.width() - 2 * m_styles[size_t(item.style)].gapX;
    return r >= 1 || room / r - room <= 0.5 ? 1.0f : float(r);
}

bool TextFit::isOneLine(const QString &text, const ReportItemStyle &style)
{
    for (QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || (style.wordWrap && c == QLatin1Char(' ')))
            return false;
    return true;
}

double TextFit::ratio(const ReportItem &item)
{
    if (item.kind != ReportItem::Text || !isOneLine(item.text, m_styles[size_t(item.style)]))
        return NoLimit;
    return lineRatio(item);
}

double TextFit::lineRatio(const ReportItem &item)
{
    if (item.kind != ReportItem::Text || item.text.isEmpty() || item.text.contains(QLatin1Char('\n')) ||
        !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return NoLimit;
    const ReportItemStyle &style = m_styles[size_t(item.style)];
    if (m_metrics.size() < m_styles.size())
        m_metrics.resize(m_styles.size());
    std::unique_ptr<Metrics> &metrics = m_metrics[size_t(item.style)];
    if (!metrics) {
        // A device of 96 dots per inch: widths come out in page pixels.
        static const QImage device = [] {
            QImage image(1, 1, QImage::Format_Mono);
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
            return image;
        }();
        metrics = std::make_unique<Metrics>(QFontMetricsF(PageRenderer::font(style.font, &device), &device));
    }
    double width = 0;
    for (QChar c : item.text)
        width += metrics->advance(c.unicode());
    const double room = std::max(1.0, item.rect.width() - 2 * style.gapX);
    return width > 0 ? room / width : NoLimit;
}

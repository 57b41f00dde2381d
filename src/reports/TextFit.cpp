/*
 * Measures text widths by summing per-character advances and lays wrapping texts out in lines.
 * Metrics caches the advances of one font: a flat vector for codes below 0x500 and a hash for all
 * other codes. TextFit keeps one Metrics per distinct font in m_byFont and reaches it by style
 * index through m_byStyle. ratio and scale decide how far a text must be narrowed, while lines,
 * textHeight and textWidth size boxes with the same metrics. Without a GUI application the
 * measuring paths fall back to NoLimit, single unwrapped lines or zero widths.
 */
#include "reports/TextFit.h"

#include "reports/PageRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <algorithm>

namespace
{

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The end of the paragraph starting at `from`, and where the next one starts.
std::pair<qsizetype, qsizetype> paragraphEnd(const QString &text, qsizetype from)
{
    qsizetype end = from;
    // A CR LF pair counts as one break, and a lone CR or LF is one break. For "ab\r\ncd" from 0
    // this gives end 2 and next 4.
    while (end < text.size() && !isBreak(text[end]))
        ++end;
    qsizetype next = end;
    if (next < text.size())
        next +=
            text[next] == QLatin1Char('\r') && next + 1 < text.size() && text[next + 1] == QLatin1Char('\n') ? 2 : 1;
    return {end, next};
}

} // namespace

// In `common`, -1 marks an advance not yet measured; it is measured and stored on first use.
double TextFit::Metrics::advance(char16_t c)
{
    if (c < common.size()) {
        float &a = common[c];
        if (a < 0)
            a = float(metrics.horizontalAdvance(QChar(c)));
        return a;
    }
    // Codes from 0x500 up are measured once and then kept in the hash.
    auto it = other.find(c);
    if (it == other.end())
        it = other.insert(c, float(metrics.horizontalAdvance(QChar(c))));
    return *it;
}

// Kerning is not applied: the width is just the sum of the cached advances.
double TextFit::Metrics::width(QStringView text)
{
    double w = 0;
    for (QChar c : text)
        w += advance(c.unicode());
    return w;
}

bool TextFit::canMeasure()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Requires `style` to be a valid index into m_styles; m_byStyle grows to the style count on
// demand. The key holds only family, size and the four flags, so styles that differ only in color
// or alignment share one Metrics.
TextFit::Metrics &TextFit::metrics(int style)
{
    if (m_byStyle.size() < m_styles.size())
        m_byStyle.resize(m_styles.size(), nullptr);
    Metrics *&m = m_byStyle[size_t(style)];
    if (!m) {
        const ReportFont &f = m_styles[size_t(style)].font;
        const QString key = QStringLiteral("%1|%2|%3%4%5%6")
                                .arg(f.family)
                                .arg(f.pointSize)
                                .arg(f.bold)
                                .arg(f.italic)
                                .arg(f.underline)
                                .arg(f.strikeOut);
        std::shared_ptr<Metrics> &shared = m_byFont[key];
        if (!shared) {
            // A device of 96 dots per inch: widths come out in page pixels.
            static const QImage device = [] {
                QImage image(1, 1, QImage::Format_Mono);
                image.setDotsPerMeterX(3780);
                image.setDotsPerMeterY(3780);
                return image;
            }();
            shared = std::make_shared<Metrics>(QFontMetricsF(PageRenderer::font(f, &device), &device));
        }
        // The raw pointer stays valid because m_byFont keeps the shared_ptr alive for the
        // TextFit's lifetime.
        m = shared.get();
    }
    return *m;
}

float TextFit::scale(const ReportItem &item)
{
    // Half a pixel of overhang is rounding, not a text that does not fit.
    const double r = ratio(item);
    const double room = item.rect.width() - 2 * m_styles[size_t(item.style)].gapX;
    // With room 100 and r 0.996, 100/0.996 - 100 ≈ 0.4, so the scale stays 1. With r 0.9 the
    // overhang is about 11.1, so the scale becomes 0.9. NoLimit is above 1 and also gives 1.
    return r >= 1 || room / r - room <= 0.5 ? 1.0f : float(r);
}

bool TextFit::isOneLine(const QString &text, const ReportItemStyle &style)
{
    for (QChar c : text)
        if (isBreak(c) || (style.wordWrap && c == QLatin1Char(' ')))
            return false;
    return true;
}

double TextFit::ratio(const ReportItem &item)
{
    if (item.kind != ReportItem::Text || item.text.isEmpty() || !canMeasure())
        return NoLimit;
    const ReportItemStyle &style = m_styles[size_t(item.style)];
    Metrics &m = metrics(item.style);
    // The widest run that no line may be broken inside.
    double widest = 0, run = 0;
    // Spaces end a run only when word wrap is on, so for a one-line text the run is the whole
    // text.
    for (QChar c : item.text) {
        if (isBreak(c) || (style.wordWrap && c == QLatin1Char(' '))) {
            widest = std::max(widest, run);
            run = 0;
        } else {
            run += m.advance(c.unicode());
        }
    }
    widest = std::max(widest, run);
    // Room is at least 1, so a box narrower than its gaps still gives a positive ratio. With room
    // 100 and a widest run of 125 the ratio is 0.8. A text made only of breaks or wrapping spaces
    // has widest 0 and gets NoLimit.
    const double room = std::max(1.0, item.rect.width() - 2 * style.gapX);
    return widest > 0 ? room / widest : NoLimit;
}

std::vector<TextFit::Line> TextFit::lines(const ReportItem &item)
{
    std::vector<Line> out;
    const QString &text = item.text;
    const ReportItemStyle &style = m_styles[size_t(item.style)];
    const bool measure = style.wordWrap && canMeasure();
    Metrics *m = measure ? &metrics(item.style) : nullptr;
    // Dividing by textScale widens the room for text that will be drawn narrower; the scale is
    // clamped at 0.01 so a zero scale cannot divide by zero. The extra 0.01 keeps a word that fits
    // exactly from wrapping through rounding.
    const double room = (item.rect.width() - 2 * style.gapX) / std::max(0.01f, item.textScale) + 0.01;
    qsizetype start = 0;
    // A do-while so that empty text still yields one empty line. A text ending in a break adds no
    // trailing empty line.
    do {
        const auto [end, next] = paragraphEnd(text, start);
        // Words go on a line while they fit; spaces at the end of a line hang.
        qsizetype lineStart = start;
        double x = 0;
        for (qsizetype i = start; measure && i < end;) {
            const qsizetype wordStart = i;
            while (i < end && text[i] != QLatin1Char(' '))
                ++i;
            const double word = m->width(QStringView(text).mid(wordStart, i - wordStart));
            const qsizetype spaceStart = i;
            while (i < end && text[i] == QLatin1Char(' '))
                ++i;
            // A word wraps only when the line already holds something, so a word wider than the
            // room starts its own line and overflows it.
            if (x > 0 && x + word > room) {
                out.push_back({lineStart, wordStart - lineStart, start, end});
                lineStart = wordStart;
                x = 0;
            }
            // Spaces after a word are added to x after the fit check, so they never push their own
            // word onto the next line.
            x += word + m->width(QStringView(text).mid(spaceStart, i - spaceStart));
        }
        // Without measuring, the loop is skipped and each paragraph becomes one line.
        out.push_back({lineStart, end - lineStart, start, end});
        start = next;
    } while (start < text.size());
    return out;
}

double TextFit::lineHeight(int style)
{
    return canMeasure() ? metrics(style).metrics.height() : 0;
}

double TextFit::textHeight(const ReportItem &item)
{
    const ReportItemStyle &style = m_styles[size_t(item.style)];
    // Empty text still takes its two gaps. Otherwise: 3 lines at a 15-pixel line height with gapY
    // 1 give 47.
    if (item.text.isEmpty())
        return 2 * style.gapY;
    return double(lines(item).size()) * lineHeight(item.style) + 2 * style.gapY;
}

double TextFit::textWidth(const ReportItem &item)
{
    const ReportItemStyle &style = m_styles[size_t(item.style)];
    double widest = 0;
    if (canMeasure()) {
        Metrics &m = metrics(item.style);
        // Each paragraph is measured unwrapped; without fonts the result is only the two gaps.
        for (qsizetype start = 0; start < item.text.size();) {
            const auto [end, next] = paragraphEnd(item.text, start);
            widest = std::max(widest, m.width(QStringView(item.text).mid(start, end - start)));
            start = next;
        }
    }
    return widest + 2 * style.gapX;
}

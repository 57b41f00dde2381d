/*
 * Turns report values into display text. format() picks a path by the template format's kind.
 * Numeric patterns holding '#' or starting with '0' go to the FormatFloat path; others go to a
 * reader of one Delphi Format item. Date patterns go through toDateTime, and boolean patterns
 * choose between comma-separated texts. A value that cannot be converted falls back to plainText,
 * and pattern lengths, widths and precisions are capped, since templates come from outside.
 */
#include "reports/ReportFormat.h"

#include "core/Formats.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace ReportFormat
{
namespace
{

// A template is outside input: a format may ask for any width or precision,
// "%2000000000d", and is held to sizes a page can show.
constexpr int MaxWidth = 255;
constexpr int MaxPrecision = 64;
constexpr qsizetype MaxPatternLength = 255;

// Thousands are grouped with a no-break space: word wrap never splits a number.
QString groupThousands(QString digits)
{
    // Works from the right in steps of three, and stops before index 0 so no separator leads:
    // "1234567" takes one at 4, then at 1, giving "1 234 567". It expects bare digits, since
    // fixed() strips the sign first.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, NoBreakSpace);
    return digits;
}

// A width or precision of a format item, held to `limit`.
int formatNumber(const QString &digits, int limit)
{
    // More than four digits goes straight to the limit, so toInt never sees a value that
    // overflows: "2000000000" gives 255, and "300" gives min(300, 255) = 255.
    return digits.size() > 4 ? limit : std::min(digits.toInt(), limit);
}

// A whole number within what qint64 can hold.
qint64 whole(double v)
{
    // NaN becomes 0. Infinities and huge values are clamped to ±9.2e18, which lies inside qint64's
    // range, so the cast stays defined.
    if (std::isnan(v))
        return 0;
    return qint64(std::clamp(std::trunc(v), -9.2e18, 9.2e18));
}

QString fixed(double value, int decimals, bool grouping)
{
    // Formats the absolute value so grouping sees only digits, and always writes '.' first; that
    // point is then swapped for the program's decimal separator.
    QString s = QString::number(std::abs(value), 'f', decimals);
    QString whole = s.section(QLatin1Char('.'), 0, 0);
    const QString fraction = decimals > 0 ? s.section(QLatin1Char('.'), 1) : QString();
    if (grouping)
        whole = groupThousands(whole);
    QString out = fraction.isEmpty() ? whole : whole + Formats::current().decimalSeparator + fraction;
    // A result with no digit 1–9 drops the minus: -0.001 with 2 decimals prints as zero, not as a
    // negative zero.
    const bool zero =
        std::none_of(out.begin(), out.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    return value < 0 && !zero ? QLatin1Char('-') + out : out;
}

// Delphi Format with one argument: "%2.2n", "%2.2f", "%d", "Итого: %2.2m".
QString delphiFormat(const QString &pattern, const QVariant &value)
{
    // The captures are: 1, '-' for left-justify; 2, width; 3, precision; 4, the type letter. Only
    // the first item is used, and the rest of the pattern stays literal.
    static const QRegularExpression formatItem(QStringLiteral("%(-)?(\\d+)?(?:\\.(\\d+))?([dDfFnNmMeEgGsSxX])"));
    const QRegularExpressionMatch m = formatItem.match(pattern);
    if (!m.hasMatch())
        return pattern;
    const QChar type = m.captured(4).at(0).toLower();
    const bool hasPrecision = m.capturedLength(3) > 0;
    const int precision = formatNumber(m.captured(3), MaxPrecision);
    bool ok = false;
    const double v = toNumber(value, &ok);
    QString text;
    // A value that is not a number prints as plain text whatever the type letter asks.
    if (type == QLatin1Char('s') || (!ok && type != QLatin1Char('s'))) {
        text = plainText(value);
    } else if (type == QLatin1Char('d')) {
        text = QString::number(whole(v));
        // A precision pads %d with leading zeros: "%.5d" with 42 gives "00042".
        if (hasPrecision && text.size() < precision)
            text = text.rightJustified(precision, QLatin1Char('0'));
    } else if (type == QLatin1Char('x')) {
        text = QString::number(whole(v), 16).toUpper();
    } else if (type == QLatin1Char('f')) {
        // Without a precision, f, n and m show 2 decimals, and n and m also group thousands. For
        // example, "%2.2n" with 1234.5 gives "1 234", the separator, then "50".
        text = fixed(v, hasPrecision ? precision : 2, false);
    } else if (type == QLatin1Char('n') || type == QLatin1Char('m')) {
        text = fixed(v, hasPrecision ? precision : 2, true);
    } else if (type == QLatin1Char('e')) {
        // Without a precision, e and g use 15 digits.
        text = QString::number(v, 'E', hasPrecision ? precision : 15);
    } else {
        text = QString::number(v, 'g', hasPrecision ? precision : 15);
    }
    // Pads only, never cuts. "%8.2f" with 3.5 gives "3.50" right-justified in 8 characters, and
    // "%-8.2f" left-justifies it.
    const int width = formatNumber(m.captured(2), MaxWidth);
    if (text.size() < width)
        text = m.capturedLength(1) ? text.leftJustified(width) : text.rightJustified(width);
    QString out = pattern;
    // Only the matched span is replaced, so text around the item, such as a label before it, is
    // kept.
    out.replace(m.capturedStart(), m.capturedLength(), text);
    return out;
}

} // namespace

QString formatFloat(const QString &pattern, double value)
{
    // Patterns are cut to MaxPatternLength characters before the shared formatter reads them.
    return Formats::formatFloat(pattern.left(MaxPatternLength), value);
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    return Formats::formatDateTime(pattern.left(MaxPatternLength), value);
}

QDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone is placed on 1899-12-30, day zero of the report's date numbering.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    default:
        break;
    }
    // Text is tried as ISO first, then as "yyyy-MM-dd HH:mm:ss"; any other text gives an invalid
    // date.
    QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

double toNumber(const QVariant &value, bool *ok)
{
    bool valid = false;
    double v = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // Numeric types and Bool convert directly, so true becomes 1.
        v = value.toDouble();
        valid = true;
        break;
    default: {
        QString text = value.toString().trimmed();
        // A comma is read as a decimal point, so "12,5" becomes 12.5. On failure the result is 0
        // and *ok is false.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        v = text.toDouble(&valid);
    }
    }
    if (ok)
        *ok = valid;
    return valid ? v : 0;
}

QString plainText(const QVariant &value)
{
    // An invalid or null value shows as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return Formats::fromDouble(value.toDouble());
    case QMetaType::QDate:
        return Formats::shortDateText(value.toDate());
    case QMetaType::QTime:
        return Formats::longTimeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows its date only.
        if (dt.time() == QTime(0, 0))
            return Formats::shortDateText(dt.date());
        return Formats::shortDateText(dt.date()) + QLatin1Char(' ') + Formats::longTimeText(dt.time());
    }
    default:
        return value.toString();
    }
}

QString format(const QVariant &value, const TemplateFormat &format)
{
    if (format.pattern.isEmpty() || !value.isValid() || value.isNull())
        return plainText(value);
    QString text;
    switch (format.kind) {
    case TemplateFormat::Text:
        return plainText(value);
    case TemplateFormat::Numeric: {
        bool ok = false;
        const double v = toNumber(value, &ok);
        if (!ok)
            return plainText(value);
        const QString p = format.pattern.left(MaxPatternLength);
        // "#,##0.00" and "0.0" take the FormatFloat path. "%2.2n" takes delphiFormat, which is
        // passed the original value so it can also print text for %s.
        text = (p.contains(QLatin1Char('#')) || p.startsWith(QLatin1Char('0'))) ? formatFloat(p, v)
                                                                                : delphiFormat(p, value);
        break;
    }
    case TemplateFormat::DateTime: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            return plainText(value);
        // The pattern is not cut here, because formatDateTime cuts it itself.
        return formatDateTime(format.pattern, dt);
    }
    case TemplateFormat::Boolean: {
        // Pattern texts are "false,true": with "No,Yes", 0 prints "No". A pattern without a second
        // text prints a true value as plain text. Text that is not a number counts as false.
        const QStringList texts = format.pattern.split(QLatin1Char(','));
        const bool truth = value.typeId() == QMetaType::Bool ? value.toBool() : toNumber(value) != 0;
        return texts.value(truth ? 1 : 0, plainText(value));
    }
    }
    // Only the numeric path gets here. Every occurrence of the program's separator in the result
    // is replaced, including any in literal pattern text.
    if (!format.decimalSeparator.isEmpty())
        text.replace(Formats::current().decimalSeparator, format.decimalSeparator);
    return text;
}

} // namespace ReportFormat

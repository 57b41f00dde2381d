/*
 * Keeps one process-wide Settings value, built from the system locale on first use and then
 * overwritten by the start-up steps and setters; every conversion reads it through state().
 * formatDateTime walks a pattern one run of equal letters at a time, and the short and long text
 * helpers feed it the stored patterns. The number conversions parse and print with the C locale
 * and swap the current decimal separator in or out around that.
 */
#include "core/Formats.h"

#include <QRegularExpression>
#include <cmath>

namespace Formats {
namespace {

// Turns a Qt locale pattern ("dd.MM.yyyy", "HH:mm:ss") into our letters.
QString fromQtPattern(QString pattern)
{
    // Qt's M and H become this code's lower-case letters. Because formatDateTime reads "mm" after
    // an hour as minutes, "HH:mm" still means hours and minutes while "dd.MM.yyyy" keeps months.
    pattern.replace(QLatin1Char('M'), QLatin1Char('m'));
    pattern.replace(QLatin1Char('H'), QLatin1Char('h'));
    // Time-zone markers (t) and AM/PM markers are removed, together with a leading space where
    // there is one, and then the ends are trimmed.
    pattern.remove(QStringLiteral(" t")).remove(QLatin1Char('t'));
    pattern.remove(QStringLiteral(" AP")).remove(QStringLiteral(" ap"));
    return pattern.trimmed();
}

Settings settingsOf(const QLocale &locale)
{
    const QString shortTime = fromQtPattern(locale.timeFormat(QLocale::ShortFormat));
    const QString longTime = fromQtPattern(locale.timeFormat(QLocale::LongFormat));
    const QString shortDate = fromQtPattern(locale.dateFormat(QLocale::ShortFormat));
    // The first non-letter of the short date becomes the separator, e.g. "." for "dd.mm.yyyy"; a
    // pattern of letters only keeps ".".
    QChar dateSeparator = QLatin1Char('.');
    for (QChar c : shortDate)
        if (!c.isLetter()) {
            dateSeparator = c;
            break;
        }
    return {shortDate, shortTime, longTime, dateSeparator, locale.decimalPoint().at(0)};
}

Settings &state()
{
    // A function-local static, so it is built from the system locale on the first call only; the
    // language makes that initialisation thread-safe.
    static Settings settings = settingsOf(QLocale::system());
    return settings;
}

int runLength(const QString &pattern, int i)
{
    // Counts the repeats of the letter at i while ignoring case, so "DD" and "dd" both give 2 and
    // "yyyy" gives 4.
    int n = 1;
    while (i + n < pattern.size() && pattern[i + n].toLower() == pattern[i].toLower())
        ++n;
    return n;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

} // namespace

void resetToUserLocale(const QLocale &locale) { state() = settingsOf(locale); }
const Settings &current() { return state(); }

void applyBackupFormats()
{
    // Only the short date and short time change; the long time and both separators keep their
    // values.
    state().shortDate = QStringLiteral("DD-MM-YY");
    state().shortTime = QStringLiteral("hh mm ss");
}

void applyRunningFormats()
{
    // This overwrites the short time set by applyBackupFormats, so the order matters. Backup
    // formats first and running formats second leaves the short date "DD-MM-YY" with the short
    // time "hh:mm:ss".
    state().shortTime = QStringLiteral("hh:mm:ss");
    state().dateSeparator = QLatin1Char('.');
    state().decimalSeparator = QLatin1Char('.');
}

void setShortDateFormat(const QString &pattern) { state().shortDate = pattern; }
void setShortTimeFormat(const QString &pattern) { state().shortTime = pattern; }

// Letter case is ignored, so "DD-MM-YY" on 5 March 2024 gives "05-03-24": DD is the padded day, MM
// is the month because no hour precedes it, and YY is the last two digits of the year.
QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Tells one- or two-letter "m" runs apart: after an "h" run they mean minutes, otherwise
    // months. Only another letter run clears it, so in "hh:mm" the ":" leaves it set.
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        // Text in either kind of quote is copied without its quotes. An unclosed quote copies the
        // rest of the pattern.
        if (pattern[i] == QLatin1Char('"') || pattern[i] == QLatin1Char('\'')) {
            const int end = pattern.indexOf(pattern[i], i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        const int n = runLength(pattern, i);
        if (c == QLatin1Char('d')) {
            // Four or more d give the day name, three the short day name, two a zero-padded day
            // and one the bare day. The names come from the default QLocale, not from Settings.
            out += n >= 4 ? QLocale().dayName(date.dayOfWeek())
                 : n == 3 ? QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat)
                 : n == 2 ? twoDigits(date.day()) : QString::number(date.day());
        } else if (c == QLatin1Char('m') && afterHour && n <= 2) {
            out += n == 2 ? twoDigits(time.minute()) : QString::number(time.minute());
        } else if (c == QLatin1Char('m')) {
            out += n >= 4 ? QLocale().monthName(date.month())
                 : n == 3 ? QLocale().monthName(date.month(), QLocale::ShortFormat)
                 : n == 2 ? twoDigits(date.month()) : QString::number(date.month());
        } else if (c == QLatin1Char('y')) {
            // One or two y give the last two digits (2024 gives "24"); three or more give the full
            // year.
            out += n <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
        } else if (c == QLatin1Char('h')) {
            out += n >= 2 ? twoDigits(time.hour()) : QString::number(time.hour());
        } else if (c == QLatin1Char('n')) {
            out += n >= 2 ? twoDigits(time.minute()) : QString::number(time.minute());
        } else if (c == QLatin1Char('s')) {
            out += n >= 2 ? twoDigits(time.second()) : QString::number(time.second());
        } else if (c == QLatin1Char('/')) {
            // "/" stands for the current date separator, not a literal slash.
            out += state().dateSeparator;
        } else {
            // Any other run, such as "-" or ":", is copied exactly as it is.
            out += pattern.mid(i, n);
        }
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += n;
    }
    return out;
}

// Each helper wraps its value in a QDateTime: midnight for a date, and a fixed date for a time.
QString shortDateText(const QDate &date) { return formatDateTime(state().shortDate, QDateTime(date, QTime(0, 0))); }
QString shortTimeText(const QTime &time) { return formatDateTime(state().shortTime, QDateTime(QDate(2000, 1, 1), time)); }
QString longTimeText(const QTime &time) { return formatDateTime(state().longTime, QDateTime(QDate(2000, 1, 1), time)); }

double toDouble(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    const QChar separator = state().decimalSeparator;
    // With a separator other than ".", any dot makes the text invalid. So with "," the text
    // "12.50" fails, while "12,50" becomes "12.50" and parses with the C locale. Blank text fails
    // too.
    bool valid = !s.isEmpty() && !(separator != QLatin1Char('.') && s.contains(QLatin1Char('.')));
    if (valid && separator != QLatin1Char('.'))
        s.replace(separator, QLatin1Char('.'));
    double value = valid ? QLocale::c().toDouble(s, &valid) : 0.0;
    if (ok)
        *ok = valid;
    // A failure always yields 0.0, whether or not `ok` was given.
    return valid ? value : 0.0;
}

QString fromDouble(double value)
{
    // 'g' with 15 significant digits gives the short form (12.5 gives "12.5", 3.0 gives "3"), and
    // then the dot becomes the current separator.
    QString s = QString::number(value, 'g', 15);
    if (state().decimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), state().decimalSeparator);
    return s;
}

QString formatFloat(const QString &pattern, double value)
{
    // Only "0" and "#" after the first dot count: "0" is a required decimal and "#" an optional
    // one. "#,##0.00" gives 2 decimals with grouping, because a comma stands before the dot.
    const int point = pattern.indexOf(QLatin1Char('.'));
    int decimals = 0;
    int optionalDecimals = 0;
    if (point >= 0)
        for (int i = point + 1; i < pattern.size(); ++i) {
            if (pattern[i] == QLatin1Char('0'))
                ++decimals;
            else if (pattern[i] == QLatin1Char('#'))
                ++optionalDecimals;
        }
    const bool grouping = pattern.left(point < 0 ? pattern.size() : point).contains(QLatin1Char(','));
    // The absolute value is formatted so the sign can be added after trimming and grouping.
    QString s = QString::number(std::abs(value), 'f', decimals + optionalDecimals);
    if (optionalDecimals > 0) {
        int keep = s.size();
        // Trailing zeros are cut only past the required decimals. With "0.0#", 1.50 becomes "1.50"
        // and then "1.5". With "0.##", 3 becomes "3.00", then "3.", and the chop leaves "3".
        while (keep > 0 && s[keep - 1] == QLatin1Char('0') && keep > s.indexOf(QLatin1Char('.')) + 1 + decimals)
            --keep;
        s.truncate(keep);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    QString whole = s.section(QLatin1Char('.'), 0, 0);
    const QString fraction = s.contains(QLatin1Char('.')) ? s.section(QLatin1Char('.'), 1) : QString();
    if (grouping)
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    QString result = whole;
    if (!fraction.isEmpty())
        result += state().decimalSeparator + fraction;
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    // The minus is added only when a nonzero digit shows, so -0.001 with "0.00" prints "0.00" and
    // not "-0.00".
    const bool negative = value < 0 && result.contains(nonZeroDigit);
    return negative ? QLatin1Char('-') + result : result;
}

} // namespace Formats

#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The process-wide formats every conversion between text and dates, times and
// numbers goes through. They start as the user's locale; start-up fixes them
// (short date "DD-MM-YY", decimal point on every locale) so that register numbers
// such as "12.50" parse everywhere. Patterns use the day/month/year/hour/minute
// letters d m y h n s ("mm" right after an hour means minutes), as stored templates do.
namespace Formats {

struct Settings {
    QString shortDate;  // e.g. "DD-MM-YY"
    QString shortTime;  // e.g. "hh:mm:ss"
    QString longTime;   // e.g. "hh:mm:ss"
    QChar dateSeparator;
    QChar decimalSeparator;
};

// Back to the formats of the given user locale (the system locale at start).
void resetToUserLocale(const QLocale &locale = QLocale::system());
const Settings &current();

// Start-up steps: the backup's formats, then the rest once the backup succeeded.
void applyBackupFormats();   // short date "DD-MM-YY", short time "hh mm ss"
void applyRunningFormats();  // short time "hh:mm:ss", date separator ".", decimal "."
void setShortDateFormat(const QString &pattern);
void setShortTimeFormat(const QString &pattern);

// Date and time to text with a pattern of the letters above.
QString formatDateTime(const QString &pattern, const QDateTime &value);
QString shortDateText(const QDate &date);
QString shortTimeText(const QTime &time);
QString longTimeText(const QTime &time);

// Text to number with the current decimal separator only, as the program's
// conversions do: with a comma as separator "12.50" does not parse.
double toDouble(const QString &text, bool *ok = nullptr);
// Number to text: shortest form with the current decimal separator ("12.5", "3").
QString fromDouble(double value);
// Number to text with a display pattern such as "0", "0.00", "0.000", "#,##0.00".
QString formatFloat(const QString &pattern, double value);

} // namespace Formats

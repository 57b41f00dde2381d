#pragma once

#include "reports/ReportTemplate.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Values of report expressions as text: the plain conversion, and the display
// formats templates ask for (Delphi Format and FormatFloat patterns, date
// patterns, boolean texts).
namespace ReportFormat
{

// Groups the thousands of formatted numbers, so that a number stays one unit.
constexpr QChar NoBreakSpace{0x00A0};

QString plainText(const QVariant &value);
QString format(const QVariant &value, const TemplateFormat &format);
// FormatFloat and date patterns; a pattern is read up to a sound length.
QString formatFloat(const QString &pattern, double value);
QString formatDateTime(const QString &pattern, const QDateTime &value);
// A number from a value that may be text written with "." or ",".
double toNumber(const QVariant &value, bool *ok = nullptr);
// A date and time from a date, time or ISO text value; invalid for anything else.
QDateTime toDateTime(const QVariant &value);

} // namespace ReportFormat

#pragma once

#include "reports/ReportTemplate.h"

#include <QString>
#include <QVariant>

// Values of report expressions as text: the plain conversion, and the display
// formats templates ask for (Delphi Format and FormatFloat patterns, date
// patterns, boolean texts).
namespace ReportFormat {

QString plainText(const QVariant &value);
QString format(const QVariant &value, const TemplateFormat &format);
// A number from a value that may be text written with "." or ",".
double toNumber(const QVariant &value, bool *ok = nullptr);

} // namespace ReportFormat

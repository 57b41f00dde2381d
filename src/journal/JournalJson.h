#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>

// Reading the register's journal answers: a missing key or a value that does
// not convert is an AppError naming the key, so a broken answer stops storing.
namespace JournalJson {

// The member `key` of `object`; throws when it is absent.
JsonValue member(const JsonValue &object, const QString &key);
// Z-report and document numbers lie in 0 ... MaxNumber: a double holds them
// exactly, and one more never overflows.
constexpr qint64 MaxNumber = qint64(1) << 53;

// The member's plain text as a decimal integer.
qint64 integer(const JsonValue &object, const QString &key);
// The same, refused outside low ... high.
qint64 integer(const JsonValue &object, const QString &key, qint64 low, qint64 high);
// The member's JSON text (strings keep their quotes, numbers their literal).
QString jsonText(const JsonValue &object, const QString &key);
// A decimal number from text with the point as separator.
double decimal(const QString &text, const QString &key);
// The member's plain text as seconds since 1970, as a local date-time; refused
// outside the years 1 to 9999.
QDateTime time(const JsonValue &object, const QString &key);

} // namespace JournalJson

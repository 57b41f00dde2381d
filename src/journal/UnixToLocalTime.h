#pragma once

#include <QDateTime>

// Register time stamps (whole seconds since 1970-01-01 00:00 UTC) as local date
// and time, by the system's time-zone rules for that date (daylight time included).
// Outside the years 1 to 9999 the result is invalid.
QDateTime UnixToLocalTime(qint64 seconds);

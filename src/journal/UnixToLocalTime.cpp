#include "journal/UnixToLocalTime.h"

#include <QTimeZone>

QDateTime UnixToLocalTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toLocalTime();
}

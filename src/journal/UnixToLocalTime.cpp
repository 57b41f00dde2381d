#include "journal/UnixToLocalTime.h"

#include <QTimeZone>
#include <limits>

QDateTime UnixToLocalTime(qint64 seconds)
{
    // Asking the system for the zone's offset costs a file-system call, and a
    // journal holds hundreds of thousands of stamps. Offsets change only at whole
    // quarter hours, so one answer serves every stamp of the same quarter hour
    // (and of the same TZ setting, which tests change).
    struct Offset {
        qint64 quarter = std::numeric_limits<qint64>::min();
        QByteArray zone;
        int seconds = 0;
    };
    thread_local Offset cached;
    constexpr qint64 FirstSecond = -62135596800; // 0001-01-01 00:00:00 UTC
    constexpr qint64 LastSecond = 253402300799;  // 9999-12-31 23:59:59 UTC
    if (seconds < FirstSecond || seconds > LastSecond)
        return {};
    const qint64 quarter = seconds >= 0 ? seconds / 900 : (seconds - 899) / 900;
    const QByteArray zone = qgetenv("TZ");
    if (quarter != cached.quarter || zone != cached.zone) {
        const int offset = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toLocalTime().offsetFromUtc();
        cached = {quarter, zone, offset};
    }
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, cached.seconds);
}

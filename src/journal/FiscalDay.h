#pragma once

#include "core/Json.h"
#include "db/repositories/JournalRepository.h"

#include <QList>
#include <QString>

class ActivityLog;

// One Z report of the register's fiscal-day answer, as it goes into tb_z.
struct FiscalDay : JournalZReport {
    // A Z number this far above the highest stored one is not believed: a
    // register that claims it would have the download run without end.
    static constexpr qint64 MaxAhead = 100000;

    // Reads one fiscal-day object; throws AppError on a missing key or a bad number.
    static FiscalDay fromJson(const JsonValue &object);
    // The answer as a JSON array: a text not starting with "[" is enclosed in
    // brackets first (the register sends a single day without them).
    static JsonValue parseAnswer(const QString &answer);

    // The Z reports of the answer above `highestStoredZ`, in the answer's order,
    // with the log lines of their storing routine. An element that cannot be read
    // ends the list: `error` then says why, and the days before it are kept. A Z
    // number more than MaxAhead above `highestStoredZ` refuses the whole answer
    // (AppError), as does an answer that is not a list.
    struct NewDays {
        QList<FiscalDay> days;
        QString error;
    };
    static NewDays readNew(const QString &answer, qint64 highestStoredZ, ActivityLog &log);
};

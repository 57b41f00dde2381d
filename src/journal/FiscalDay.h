#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <array>

// One Z report of the register's fiscal-day answer, as it goes into tb_z.
struct FiscalDay {
    qint64 z = 0;
    QDateTime date;
    std::array<QString, 5> sTax; // JSON texts, exactly as the register wrote them
    std::array<QString, 5> sRet;
    qint64 nChk = 0;
    qint64 nRet = 0;

    // Reads one fiscal-day object; throws AppError on a missing key or a bad number.
    static FiscalDay fromJson(const JsonValue &object);
    // The answer as a JSON array: a text not starting with "[" is enclosed in
    // brackets first (the register sends a single day without them).
    static JsonValue parseAnswer(const QString &answer);
};

/*
 * Turns the register's Z-report answer into FiscalDay values. parseAnswer accepts either a list or
 * a single object. readNew logs the answer, refuses the whole answer if any id lies too far past
 * the stored ones, and then converts each day above highestStoredZ. A conversion error is kept in
 * result.error, together with the days read before it, instead of being thrown.
 */
#include "journal/FiscalDay.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "journal/JournalJson.h"

#include <algorithm>

FiscalDay FiscalDay::fromJson(const JsonValue &object)
{
    using namespace JournalJson;
    FiscalDay day;
    day.z = integer(object, QStringLiteral("id"), 0, MaxNumber);
    day.date = time(object, QStringLiteral("Date"));
    // Indexes 0 to 4 read STax0..STax4 and SRet0..SRet4.
    for (int i = 0; i < 5; ++i) {
        day.sTax[i] = jsonText(object, QStringLiteral("STax%1").arg(i));
        day.sRet[i] = jsonText(object, QStringLiteral("SRet%1").arg(i));
    }
    day.nChk = integer(object, QStringLiteral("NChk"));
    day.nRet = integer(object, QStringLiteral("NRet"));
    return day;
}

JsonValue FiscalDay::parseAnswer(const QString &answer)
{
    // A single object "{...}" becomes "[{...}]", so both forms parse as a list.
    const QString text = answer.startsWith(QLatin1Char('[')) ? answer : QLatin1Char('[') + answer + QLatin1Char(']');
    QString error;
    JsonValue array = JsonValue::parse(text, &error);
    if (!array.isArray())
        throw AppError(QStringLiteral("Ответ РРО на запрос Z-отчётов не разобран: %1")
                           .arg(error.isEmpty() ? QStringLiteral("не список") : error));
    return array;
}

FiscalDay::NewDays FiscalDay::readNew(const QString &answer, qint64 highestStoredZ, ActivityLog &log)
{
    log.append(QStringLiteral("ParseComplJson_Z"));
    const JsonValue days = parseAnswer(answer);
    log.append(QStringLiteral("TJSONObject "));
    log.append(days.jsonText());
    log.append(QStringLiteral("joHdrAr.Count %1").arg(days.size()));

    // highestStoredZ is clamped to JournalJson::MaxNumber before MaxAhead is added. With 100
    // stored, any id above 100 + MaxAhead is refused.
    const qint64 limit = std::min(highestStoredZ, JournalJson::MaxNumber) + MaxAhead;
    for (qsizetype i = 0; i < days.size(); ++i) {
        bool ok = false;
        // An id that does not parse is let through here; integer() throws on it in the loop below.
        const qint64 z = days.at(i)[QStringLiteral("id")].value().toLongLong(&ok);
        if (ok && z > limit)
            throw AppError(QStringLiteral("Ответ РРО не разобран: номер Z-отчёта %1 больше последнего сохранённого (%2) "
                                          "более чем на %3")
                               .arg(z)
                               .arg(highestStoredZ)
                               .arg(MaxAhead));
    }
    NewDays result;
    try {
        for (qsizetype i = 0; i < days.size(); ++i) {
            const JsonValue element = days.at(i);
            // If integer() throws on a bad id, conversion stops at that element, and the days
            // appended before it are kept.
            if (JournalJson::integer(element, QStringLiteral("id")) <= highestStoredZ)
                continue;
            result.days.append(fromJson(element));
        }
    } catch (const AppError &e) {
        // The error is returned instead of thrown, so the caller still receives the days that were
        // read.
        result.error = e.text();
    }
    return result;
}

#include "journal/FiscalDay.h"

#include "core/AppError.h"
#include "journal/JournalJson.h"

FiscalDay FiscalDay::fromJson(const JsonValue &object)
{
    using namespace JournalJson;
    FiscalDay day;
    day.z = integer(object, QStringLiteral("id"));
    day.date = time(object, QStringLiteral("Date"));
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
    const QString text = answer.startsWith(QLatin1Char('[')) ? answer : QLatin1Char('[') + answer + QLatin1Char(']');
    QString error;
    JsonValue array = JsonValue::parse(text, &error);
    if (!array.isArray())
        throw AppError(QStringLiteral("Ответ РРО на запрос Z-отчётов не разобран: %1")
                           .arg(error.isEmpty() ? QStringLiteral("не список") : error));
    return array;
}

/*
 * Converts members of the register's JSON answers into checked values; every failure is an
 * AppError that names the key and the offending text. member is the base lookup: integer reads the
 * member's plain text, while the ranged integer and time build on integer. decimal works on text
 * the caller has already taken out.
 */
#include "journal/JournalJson.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "journal/UnixToLocalTime.h"

namespace JournalJson {

JsonValue member(const JsonValue &object, const QString &key)
{
    // A lookup on an array or scalar is refused before indexing, so the message can say the key
    // was sought outside an object.
    if (!object.isObject())
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"%1\" ищется не в объекте").arg(key));
    JsonValue value = object[key];
    if (!value.isDefined())
        throw AppError(QStringLiteral("Ответ РРО не разобран: нет ключа \"%1\"").arg(key));
    return value;
}

qint64 integer(const JsonValue &object, const QString &key)
{
    const QString text = member(object, key).value();
    bool ok = false;
    // Base 10 only, so text such as "0x1F" or "12.5" fails and is refused.
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok)
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"%1\" = %2 не целое число").arg(key, text));
    return number;
}

qint64 integer(const JsonValue &object, const QString &key, qint64 low, qint64 high)
{
    const qint64 number = integer(object, key);
    // Both bounds are inclusive: with low 0 and high MaxNumber, both 0 and MaxNumber pass and -1
    // is refused.
    if (number < low || number > high)
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"%1\" = %2 вне допустимого диапазона").arg(key).arg(number));
    return number;
}

QString jsonText(const JsonValue &object, const QString &key) { return member(object, key).jsonText(); }

double decimal(const QString &text, const QString &key)
{
    bool ok = false;
    const double number = Formats::toDouble(text, &ok);
    if (!ok)
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"%1\" = %2 не число").arg(key, text));
    return number;
}

QDateTime time(const JsonValue &object, const QString &key)
{
    // The member is read as an integer first, so a non-numeric value fails there with the integer
    // message; only an invalid result of UnixToLocalTime reaches the date message, quoting the raw
    // text.
    const QDateTime local = UnixToLocalTime(integer(object, key));
    if (!local.isValid())
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"%1\" = %2 не дата").arg(key, member(object, key).value()));
    return local;
}

} // namespace JournalJson

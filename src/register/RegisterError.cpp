/*
 * Maps each error kind to the first line of its message; NoLink and any value outside the listed
 * kinds fall through to the general link-failure heading.
 */
#include "register/RegisterError.h"

QString RegisterError::heading(Kind kind)
{
    switch (kind) {
    case AnswerTooLarge:
        return QStringLiteral("Ответ РРО слишком велик");
    case AnswerDamaged:
        return QStringLiteral("Ответ РРО повреждён");
    case WrongPassword:
        return QStringLiteral("Неверный пароль оператора РРО");
    case Stopped:
        return QStringLiteral("Запрос к РРО остановлен");
    case NoLink:
        break;
    }
    return QStringLiteral("Нет связи с РРО. Проверте настройки");
}

#pragma once

#include "core/AppError.h"

// A failed exchange with the register: no connection, a time-out, a refused
// password, an HTTP error status or an answer the client cannot take. Commands
// that guard an exchange turn it into the link-failure report; elsewhere its
// text reaches the top-level handler. The text says what happened in the
// program's own words, with the technical detail on a second line.
class RegisterError : public AppError
{
public:
    enum Kind {
        NoLink,         // no connection, a time-out, a refused password, an error status
        AnswerTooLarge, // the answer, or what it inflates to, is over the limit
        AnswerDamaged,  // a broken compressed stream
        WrongPassword,  // the register refused the password it asked for
        Stopped,        // the user's "Стоп" aborted the request
    };
    explicit RegisterError(const QString &detail, Kind kind = NoLink) : RegisterError(heading(kind), detail, kind) {}
    Kind kind() const { return m_kind; }

    // "Неверный пароль оператора РРО S" (S the serial number, or the address
    // when the serial is not known).
    static RegisterError wrongPassword(const QString &registerName, const QString &detail)
    {
        return RegisterError(heading(WrongPassword) + QLatin1Char(' ') + registerName, detail, WrongPassword);
    }

    // A link failure whose first line says what happened ("РРО не отвечает по
    // адресу 10.0.0.5") in place of the general heading.
    static RegisterError noLink(const QString &headingText, const QString &detail)
    {
        return RegisterError(headingText, detail, NoLink);
    }

    // "Нет связи с РРО. Проверте настройки", "Ответ РРО слишком велик", "Ответ РРО повреждён",
    // "Неверный пароль оператора РРО", "Запрос к РРО остановлен".
    static QString heading(Kind kind);

private:
    RegisterError(const QString &headingText, const QString &detail, Kind kind)
        : AppError(detail.isEmpty() ? headingText : headingText + QLatin1Char('\n') + detail), m_kind(kind)
    {
    }

    Kind m_kind;
};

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
    };
    explicit RegisterError(const QString &detail, Kind kind = NoLink)
        : AppError(detail.isEmpty() ? heading(kind) : heading(kind) + QLatin1Char('\n') + detail), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

    // "Нет связи с РРО. Проверте настройки", "Ответ РРО слишком велик", "Ответ РРО повреждён".
    static QString heading(Kind kind);

private:
    Kind m_kind;
};

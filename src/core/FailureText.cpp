/*
 * Maps a run-time exception to user text: a fixed message for std::bad_alloc, otherwise a fixed
 * line followed by what().
 */
#include "core/FailureText.h"

#include <new>

QString failureText(const std::exception &error)
{
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("Не хватает памяти: действие прервано");
    return QStringLiteral("Действие прервано из-за внутренней ошибки программы\n") +
           QString::fromLocal8Bit(error.what());
}

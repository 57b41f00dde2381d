#pragma once

#include "core/CommandContext.h"
#include "register/RegisterClient.h"
#include "register/RegisterError.h"
#include "register/RegisterTarget.h"

#include <functional>
#include <memory>

// httpsetup: a fresh client for one command step with the register at
// "http://" + the target's address. Logs "проверка связи с рро" and the
// address line, gives the client the user "1" and the register's password,
// and has the context's "Стоп" abort it. Performs no request.
std::unique_ptr<RegisterClient> httpsetup(CommandContext &context, const RegisterTarget &target);

// Prepares a client for a write (goods writes and clearing): the credentials are
// cleared and the challenge handler IdHTTP1Authorization installed, which sets
// user "1" and the password when the register challenges and, for Digest, logs
// "Аутентификация Digest" and waits 500 ms (a stop ends the wait).
void IdHTTP1Authorization(RegisterClient &client, CommandContext &context, const RegisterTarget &target);

// The link-failure report: logs "Нет связи с РРО" (or the heading of an answer
// the client could not take) and shows the error's text captioned "Ошибка":
// "Нет связи с РРО. Проверте настройки" (or that heading), then the detail.
// A request the user stopped is logged with its heading and shows nothing.
void reportLinkFailure(CommandContext &context, const RegisterError &error);

// Runs a guarded exchange: a RegisterError ends in the link-failure report and
// the result false. Other errors pass on to the caller.
bool guardedExchange(CommandContext &context, const std::function<void()> &exchange);

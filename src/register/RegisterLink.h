#pragma once

#include "core/Session.h"
#include "register/RegisterClient.h"
#include "register/RegisterError.h"
#include "register/RegisterTarget.h"

#include <functional>
#include <memory>

// httpsetup: a fresh client for one command step with the register. Sets
// session.BaseUrl, logs "проверка связи с рро" and the address line, gives the
// client the user "1" and the register's password. Performs no request.
std::unique_ptr<RegisterClient> httpsetup(CommandContext &context, const RegisterTarget &target);

// Prepares a client for a write (goods writes and clearing): the credentials are
// cleared and the challenge handler IdHTTP1Authorization installed, which sets
// user "1" and the password when the register challenges and, for Digest, logs
// "Аутентификация Digest" and waits 500 ms (keeping the window painted).
void IdHTTP1Authorization(RegisterClient &client, CommandContext &context, const RegisterTarget &target);

// The link-failure report: logs "Нет связи с РРО" (or the heading of an answer
// the client could not take) and shows the error's text captioned "Ошибка":
// "Нет связи с РРО. Проверте настройки" (or that heading), then the detail.
void reportLinkFailure(CommandContext &context, const RegisterError &error);

// Runs a guarded exchange: a RegisterError ends in the link-failure report and
// the result false. Other errors pass on to the caller.
bool guardedExchange(CommandContext &context, const std::function<void()> &exchange);

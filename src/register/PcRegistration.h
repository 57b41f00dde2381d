#pragma once

#include "core/CommandContext.h"
#include "register/RegisterTarget.h"

// "Регистрация ПК в РРО": registers this computer with the register, then shows
// the register's list of permitted addresses captioned "РРО «ОРНЕТА»". The first
// request is guarded (link-failure report); a failure of the second throws
// RegisterError for the top-level handler.
void registerComputer(CommandContext &context, const RegisterTarget &target);
// "Отмена Регистрации": the same with the registration cancelled.
void cancelComputerRegistration(CommandContext &context, const RegisterTarget &target);

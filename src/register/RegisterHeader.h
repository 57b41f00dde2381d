#pragma once

#include "core/CommandContext.h"
#include "register/RegisterTarget.h"

#include <QString>

// The longest header text the register list keeps (tb_zn.inf).
constexpr qsizetype HeaderTextLimit = 255;

// "Обновить" of the register list: reads the register's receipt header lines,
// each followed by CR LF, logs them and returns the text cut to
// HeaderTextLimit characters, for the inf field of the register's row. The
// exchange is not guarded: a failure throws RegisterError.
QString readRegisterHeader(CommandContext &context, const RegisterTarget &target);

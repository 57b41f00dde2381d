#pragma once

#include "core/Session.h"
#include "register/RegisterTarget.h"

#include <functional>

// The longest header text the register list keeps (tb_zn.inf).
constexpr qsizetype HeaderTextLimit = 255;

// "Обновить" of the register list: reads the register's receipt header lines,
// each followed by CR LF, logs them and hands the text, cut to HeaderTextLimit
// characters, to `putInf`, which puts it into the inf field of the register's
// row. The exchange is not guarded: a failure throws RegisterError and nothing
// is put.
void readRegisterHeader(CommandContext &context, const RegisterTarget &target,
                        const std::function<void(const QString &inf)> &putInf);

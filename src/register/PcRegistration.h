#pragma once

#include "core/CommandContext.h"
#include "register/RegisterTarget.h"

#include <QString>
#include <QStringList>

// "Регистрация ПК в РРО": registers this computer with the register, then shows
// the register's list of permitted addresses captioned "РРО «ОРНЕТА»", one
// address a line (an answer that is no such list: a message captioned
// "Ошибка"). The first request is guarded (link-failure report); a failure of
// the second throws RegisterError for the top-level handler.
void registerComputer(CommandContext &context, const RegisterTarget &target);
// "Отмена Регистрации": the same with the registration cancelled.
void cancelComputerRegistration(CommandContext &context, const RegisterTarget &target);

// The addresses of the register's list of permitted addresses (the answer of
// /cgi/tbl/whiteIP, a JSON array of objects {"id":1,"IP":"192.168.0.10"}), in
// its order. False, with what is wrong in *error, for an answer that is not
// such a list.
bool readPermittedAddresses(const QString &answer, QStringList *addresses, QString *error);

#pragma once

#include "core/Session.h"
#include "register/RegisterTarget.h"

// The register check of the button "проверить РРО": asks /cgi/status and then
// /cgi/state, each on a fresh client, and sets the model, the serial number
// (serialText and session.RegisterSerial) and the register's message (statusText)
// from what the register reports. serialText is "PPO" while checking
// and stays so when no serial is found; values not found keep their previous
// text. A failed exchange ends in the link-failure report, and `linkFailed`
// (when given) tells that it was reported. `serial` (when given) receives the
// serial number this check found, empty when it found none.
// Returns true when the register's state was read.
bool checkRegister(CommandContext &context, const RegisterTarget &target, bool *linkFailed = nullptr,
                   QString *serial = nullptr);

// The check above for a command that acts on the register named by the target
// (its zn, a register of the list): false, with the refusal "По адресу A
// отвечает РРО X, а не S" shown, when the device at that address reports
// another serial number or none, and false after a failed or empty answer. A
// target given by its address alone names no register: it is only checked,
// and false only after a link failure. Nothing is sent to the register but the
// two requests of the check.
bool answersAsListed(CommandContext &context, const RegisterTarget &target, bool *linkFailed = nullptr);

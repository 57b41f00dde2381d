#pragma once

#include "core/Session.h"
#include "register/RegisterTarget.h"

// The register check of the button "проверить РРО": asks /cgi/status and then
// /cgi/state, each on a fresh client, and sets the model, the serial number
// (serialText and session.RegisterSerial) and the register's message (statusText)
// from what the register reports. serialText is "PPO" while checking
// and stays so when no serial is found; values not found keep their previous
// text. A failed exchange ends in the link-failure report, and `linkFailed`
// (when given) tells that it was reported.
// Returns true when the register's state was read.
bool checkRegister(CommandContext &context, const RegisterTarget &target, bool *linkFailed = nullptr);

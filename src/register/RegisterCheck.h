#pragma once

#include "core/CommandContext.h"
#include "register/RegisterTarget.h"

#include <QString>
#include <functional>
#include <optional>

// What the register's state named: its model and serial number (none when the
// state holds no such key) and its message ("  сообщение …", empty when none).
struct RegisterState {
    std::optional<QString> model;
    std::optional<QString> serial;
    QString message;
};

// How a register check ended.
struct CheckResult {
    enum Outcome {
        Read,       // the state was read
        Unanswered, // the status request got an empty answer
        LinkFailed, // an exchange failed; the link-failure report was shown
    };
    Outcome outcome = LinkFailed;
    RegisterState state;

    bool read() const { return outcome == Read; }
    // The serial number the state named; empty when none.
    QString serial() const { return state.serial.value_or(QString()); }
};

// Who follows a check as it goes (the top panel): `checking` before its first
// request, `read` once the register's state was read.
struct CheckListener {
    std::function<void()> checking;
    std::function<void(const RegisterState &state)> read;
};

// The register check of the button "проверить РРО": asks /cgi/status and then
// /cgi/state, each on a fresh client, and takes the model, the serial number
// and the register's message from the state. A failed exchange ends in the
// link-failure report.
CheckResult checkRegister(CommandContext &context, const RegisterTarget &target, const CheckListener &listener = {});

// The check above for a command that acts on the register named by the target
// (its zn, a register of the list): false, with the refusal "По адресу A
// отвечает РРО X, а не S" shown, when the device at that address reports
// another serial number or none, and false after a failed or empty answer. A
// target given by its address alone names no register: it is only checked,
// and false only after a link failure. Nothing is sent to the register but the
// two requests of the check. `result` (when given) receives the check's result.
bool answersAsListed(CommandContext &context, const RegisterTarget &target, const CheckListener &listener = {},
                     CheckResult *result = nullptr);

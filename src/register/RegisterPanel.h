#pragma once

#include "register/RegisterCheck.h"

#include <QString>

// The texts the register checks leave in the top panel: the model, the serial
// number ("PPO" while a check runs and after one that found none) and the
// register's message; and the serial number found last in the run, which
// names the folder of the goods files ("PPO" before any).
struct RegisterPanel {
    QString model = QStringLiteral("Марка");
    QString serial = QStringLiteral("PPO");
    QString message;
    QString foundSerial;

    void checking() { serial = QStringLiteral("PPO"); }
    // Another register became the active one: what the last check read was
    // another register's. The serial found last still names the goods folder.
    void registerChanged()
    {
        const QString found = foundSerial;
        *this = RegisterPanel();
        foundSerial = found;
    }
    // Values the state does not name keep their text; the message is replaced.
    void take(const RegisterState &state)
    {
        if (state.model)
            model = *state.model;
        if (state.serial)
            serial = foundSerial = *state.serial;
        message = state.message;
    }
    QString goodsFolderSerial() const { return foundSerial.isEmpty() ? QStringLiteral("PPO") : foundSerial; }
};

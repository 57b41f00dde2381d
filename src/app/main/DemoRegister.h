#pragma once

#include "core/RegisterSimProcess.h"

#include <QString>
#include <QStringList>

class Database;

// `orneta --demo`: a simulated register started beside the program (a child
// process, ended with it), with a few hundred goods and a week of Z reports,
// entered into the register list as the active register.
class DemoRegister {
public:
    static constexpr const char *Serial = "DEMO00000001";
    static constexpr const char *Password = "demo";

    // Starts orneta-register-sim from `folder` (the program folder). False with
    // errorString() when it could not start.
    bool start(const QString &folder);
    QString errorString() const { return m_process.errorString(); }
    // "127.0.0.1:PORT"
    QString address() const;

    // Adds the register's row to tb_zn, or updates the row of the same serial
    // number with the new address.
    void enterInto(Database &database) const;

    // The simulator's options for the demo.
    static QStringList arguments();

private:
    RegisterSimProcess m_process;
};

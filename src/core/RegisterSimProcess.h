#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// orneta-register-sim as a child process: started on a free loopback port,
// ended with this object (and with the parent, should the parent die first).
// The demo mode of the program and the tests' launcher both use it.
class RegisterSimProcess {
public:
    RegisterSimProcess() = default;
    ~RegisterSimProcess();
    RegisterSimProcess(const RegisterSimProcess &) = delete;
    RegisterSimProcess &operator=(const RegisterSimProcess &) = delete;

    // Starts `executable` with "--port 0" and `arguments` and waits until it says
    // its port. False with errorString() when it did not start in time.
    bool start(const QString &executable, const QStringList &arguments, int timeoutMs = 10000);
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    int port() const { return m_port; }
    QString errorString() const { return m_error; }

private:
    QProcess m_process;
    QString m_error;
    int m_port = 0;
};

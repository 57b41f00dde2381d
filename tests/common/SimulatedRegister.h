#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/RegisterSimProcess.h"

// One request as the simulated register received it.
struct LoggedRequest {
    QByteArray raw;                // every byte as received: request line, header lines, blank line, body
    QByteArray method;             // "GET", "POST"
    QByteArray target;             // "/cgi/tbl/FDay?s=-1"
    QByteArray version;            // "HTTP/1.0", "HTTP/1.1"
    QList<QByteArray> headerLines; // "Name: value" exactly as sent, without the CR LF
    QByteArray body;

    // The value of the first header line of that name (case-insensitive) exactly
    // as sent after the colon, leading blanks included: " PATCH" comes back as
    // "  PATCH". A null array when there is no such line.
    QByteArray header(const QByteArray &name) const;
};

// Runs orneta-register-sim for a test: a real register web interface on a free
// loopback port, ended when this object is destroyed.
//
//     SimulatedRegister reg;
//     QVERIFY2(reg.start({"--password", "secret", "--z-reports", "3"}), qPrintable(reg.errorString()));
//     ... point the client at reg.address() with password reg.password() ...
//     QCOMPARE(reg.requestLog().size(), 2);
//
// start() adds "--port 0" and "--request-log <temporary file>" to the
// arguments; any other option of the simulator may be passed (see
// orneta-register-sim --help). Its default password is "1".
class SimulatedRegister {
public:
    SimulatedRegister() = default;
    ~SimulatedRegister();
    SimulatedRegister(const SimulatedRegister &) = delete;
    SimulatedRegister &operator=(const SimulatedRegister &) = delete;

    // Starts the simulator and waits (up to 10 s) until it listens. False with
    // errorString() when it could not start; a running one is stopped first.
    bool start(const QStringList &arguments = {});
    void stop();
    QString errorString() const { return m_error; }

    int port() const { return m_process.port(); }
    // "127.0.0.1:PORT", the form an ip column of the register list takes.
    QString address() const;
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;
    // The --password given to start(), else the simulator's default.
    QString password() const;

    // Every request received so far, in order.
    QList<LoggedRequest> requestLog() const;
    // Forgets the requests received so far.
    void clearRequestLog();

    // The simulator executable of this build.
    static QString executablePath();

private:
    RegisterSimProcess m_process;
    QTemporaryDir m_dir;
    QStringList m_arguments;
    QString m_error;
};

/*
 * Runs the register simulator as a child process for one test scope: it passes a request-log path
 * inside a temporary directory, takes the listening port from the first stdout line, and reads the
 * log back as raw request bytes. The process is killed and reaped when the launcher goes out of
 * scope.
 */
#pragma once

#include "register/RegisterTarget.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Interim launcher of orneta-register-sim for these tests: starts it on a free
// loopback port with a request log, stops it at the end of the scope.
class SimLauncher {
public:
    explicit SimLauncher(const QStringList &options)
    {
        m_log = m_dir.filePath(QStringLiteral("requests.log"));
        m_process.start(qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-register-sim"),
                        options + QStringList{QStringLiteral("--request-log"), m_log});
        QByteArray line;
        // Reads until a whole line arrives or 10 s pass with no output; the port is the text after
        // that line's last colon, and 0 ends the test run.
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        const qsizetype colon = line.lastIndexOf(':');
        m_port = line.mid(colon + 1).trimmed().toInt();
        if (m_port <= 0)
            qFatal("register simulator did not start: %s", m_process.readAllStandardError().constData());
    }
    ~SimLauncher()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    RegisterTarget target(const QString &password) const { return {QStringLiteral("SIM"), address(), password}; }

    // Every request received so far, as its bytes.
    QList<QByteArray> requests() const
    {
        QFile file(m_log);
        file.open(QIODevice::ReadOnly);
        const QByteArray all = file.readAll();
        QList<QByteArray> out;
        qsizetype pos = 0;
        // Each entry is a marker line ending in ": <count> bytes\n" followed by exactly that many
        // request bytes; a count of 120 takes 120 bytes and the search resumes right after them.
        while ((pos = all.indexOf("--- request ", pos)) >= 0) {
            const qsizetype colon = all.indexOf(": ", pos);
            const qsizetype end = all.indexOf(" bytes\n", colon);
            const qsizetype size = all.mid(colon + 2, end - colon - 2).toLongLong();
            out << all.mid(end + 7, size);
            pos = end + 7 + size;
        }
        return out;
    }

    // A loopback port nobody listens on.
    static int closedPort()
    {
        // Binding to port 0 lets the system pick a free port, which is read back and released.
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
        close(s);
        return ntohs(a.sin_port);
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
    int m_port = 0;
};

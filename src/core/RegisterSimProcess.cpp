/*
 * Runs the simulator as a child process and learns its port from the first line it writes. start()
 * stops any earlier run and launches the simulator with "--port 0" before the caller's arguments.
 * It then waits within timeoutMs for a complete line, and the port read from it is kept until
 * stop(), which the destructor also calls. The error channel goes to the parent's, so only
 * standard output is read.
 */
#include "core/RegisterSimProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

RegisterSimProcess::~RegisterSimProcess()
{
    stop();
}

bool RegisterSimProcess::start(const QString &executable, const QStringList &arguments, int timeoutMs)
{
    stop();
    m_error.clear();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A simulator must not outlive a program or test that crashed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(executable, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executable, m_process.errorString());
        return false;
    }
    // One deadline covers all the waits, so several partial reads together take no longer than
    // timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        // Waiting ends when the process has exited, the deadline has passed or no data came; a
        // line that arrived just then is still used.
        if (m_process.state() != QProcess::Running || deadline.hasExpired() ||
            !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            if (m_process.canReadLine())
                break;
            m_error = m_process.state() == QProcess::Running
                          ? QStringLiteral("the simulated register did not start in time")
                          : QStringLiteral("the simulated register ended with code %1").arg(m_process.exitCode());
            stop();
            return false;
        }
    }
    static const QRegularExpression portLine(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)"));
    const auto match = portLine.match(QString::fromUtf8(m_process.readLine()));
    // A line that does not match and a port of 0 both count as failure.
    m_port = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (m_port == 0) {
        m_error = QStringLiteral("the simulated register did not say its port");
        stop();
        return false;
    }
    return true;
}

void RegisterSimProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Asks politely first and kills after 5 s, so stop() can block for up to 10 s.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_port = 0;
}

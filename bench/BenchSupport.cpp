/*
 * Holds the helpers the benchmarks share: a wall clock in seconds, the process's CPU time, and its
 * peak resident memory read from the Linux /proc files. It also replays logged requests with curl,
 * runs the CLI that sits beside the benchmark, and makes a throwaway PostgreSQL database. Call
 * resetPeakMemory before the measured work and peakMegabytes after it. curlLoop writes its body
 * files and builds every command before it starts the timer. ScratchServerDatabase creates its
 * database when constructed and drops it when destroyed.
 */
#include "BenchSupport.h"

#include "SimulatedRegister.h"

#include "db/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace BenchSupport
{

double seconds(const QElapsedTimer &timer)
{
    // Nanoseconds to seconds, e.g. 1,500,000,000 ns gives 1.5.
    return double(timer.nsecsElapsed()) / 1e9;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed apart, e.g. 2 s + 1 s with 300000 + 200000 µs gives 3.5.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM:   12345 kB": the label is cut off and the first token is taken
    // in kB, so 12345 gives about 12.06 MB; -1 when the file or the line is absent.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024.0;
    return -1;
}

void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" resets the kernel's peak resident size, so VmHWM counts from here; a failed open
    // is ignored.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

double curlLoop(const SimulatedRegister &sim, const QList<LoggedRequest> &requests, const QString &bodyFolder,
                int *count)
{
    QList<QStringList> commands;
    for (const LoggedRequest &r : requests) {
        // Only requests that carried credentials are replayed; curl does its own digest challenge
        // for each.
        if (r.header("Authorization").isNull())
            continue;
        QStringList args{u"-s"_s, u"-o"_s, u"/dev/null"_s, u"--digest"_s, u"-u"_s, u"1:"_s + sim.password()};
        if (r.method == "POST") {
            // Files are named body0, body1… by the command count, so each replayed POST gets its
            // own file; -1 if one cannot be written.
            const QString body = QDir(bodyFolder).filePath(QStringLiteral("body%1").arg(commands.size()));
            QFile f(body);
            if (!f.open(QIODevice::WriteOnly))
                return -1;
            f.write(r.body);
            // "-0" asks for HTTP/1.0, the empty "Content-Type:" drops curl's default header, and
            // --data-binary sends the file's bytes unchanged.
            args << u"-0"_s << u"-H"_s << u"Content-Type:"_s << u"--data-binary"_s << u"@"_s + body;
            const QByteArray override = r.header("X-HTTP-Method-Override");
            if (!override.isNull())
                args << u"-H"_s << u"X-HTTP-Method-Override:"_s + QString::fromLatin1(override);
        }
        args << sim.baseUrl() + QString::fromLatin1(r.target);
        commands << args;
    }
    // This counts replayed commands, not every logged request.
    if (count)
        *count = int(commands.size());
    QElapsedTimer timer;
    timer.start();
    // The requests run one after another, one process each, so process start-up is part of the
    // time; exit codes are not checked.
    for (const QStringList &args : commands) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), args);
        curl.waitForFinished(-1);
    }
    return seconds(timer);
}

QString cliPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orneta-cli");
}

bool runCli(const QStringList &args, QString *output)
{
    QProcess process;
    process.start(cliPath(), args);
    process.waitForFinished(-1);
    *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // A crash or a failed start gives false.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The name is prefix_pid, e.g. bench_journal_4321, and goes into the SQL unquoted, so the prefix
// must be a plain identifier.
ScratchServerDatabase::ScratchServerDatabase(const QString &server, const QString &prefix)
    : m_server(server), m_name(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
{
    ServerConnection connection(ServerUrl::parse(server));
    connection.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    connection.exec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
    // The server's URL with the new database's name in place of its own.
    m_urlText = server;
    m_urlText.replace(QRegularExpression(QStringLiteral("^(postgres(?:ql)?://[^/?]*)(/[^?]*)?")),
                      QStringLiteral("\\1/") + m_name);
}

ScratchServerDatabase::~ScratchServerDatabase()
{
    // A destructor must not throw, so a failed drop is only reported.
    try {
        ServerConnection(ServerUrl::parse(m_server))
            .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the database %s stays on the server: %s\n", qPrintable(m_name), e.what());
    }
}

} // namespace BenchSupport

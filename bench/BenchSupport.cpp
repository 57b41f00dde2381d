#include "BenchSupport.h"

#include "SimulatedRegister.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace BenchSupport
{

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024.0;
    return -1;
}

void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

double curlLoop(const SimulatedRegister &sim, const QList<LoggedRequest> &requests, const QString &bodyFolder,
                int *count)
{
    QList<QStringList> commands;
    for (const LoggedRequest &r : requests) {
        if (r.header("Authorization").isNull())
            continue;
        QStringList args{u"-s"_s, u"-o"_s, u"/dev/null"_s, u"--digest"_s, u"-u"_s, u"1:"_s + sim.password()};
        if (r.method == "POST") {
            const QString body = QDir(bodyFolder).filePath(QStringLiteral("body%1").arg(commands.size()));
            QFile f(body);
            if (!f.open(QIODevice::WriteOnly))
                return -1;
            f.write(r.body);
            args << u"-0"_s << u"-H"_s << u"Content-Type:"_s << u"--data-binary"_s << u"@"_s + body;
            const QByteArray override = r.header("X-HTTP-Method-Override");
            if (!override.isNull())
                args << u"-H"_s << u"X-HTTP-Method-Override:"_s + QString::fromLatin1(override);
        }
        args << sim.baseUrl() + QString::fromLatin1(r.target);
        commands << args;
    }
    if (count)
        *count = int(commands.size());
    QElapsedTimer timer;
    timer.start();
    for (const QStringList &args : commands) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), args);
        curl.waitForFinished(-1);
    }
    return seconds(timer);
}

} // namespace BenchSupport

#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include "db/ServerUrl.h"

class SimulatedRegister;
struct LoggedRequest;

// What the benchmarks share: clocks, the peak memory of the process and the
// bare curl loop they compare the program with.
namespace BenchSupport
{

double seconds(const QElapsedTimer &timer);
// CPU time of the process so far (user and system).
double cpuSeconds();
// The largest resident size of the process so far.
double peakMegabytes();
// Starts the peak-memory count afresh (what came before is not counted).
void resetPeakMemory();

// Replays the authenticated requests of the simulator's log with the curl
// program, one process per request, digest authentication by curl itself; POST
// bodies are written into `bodyFolder` first. Returns the seconds the loop took
// and sets *count to the number of requests.
double curlLoop(const SimulatedRegister &sim, const QList<LoggedRequest> &requests, const QString &bodyFolder,
                int *count = nullptr);

// orneta-cli beside the benchmark.
QString cliPath();
// Runs orneta-cli with `args`; true when it ended with 0. *output: what it printed.
bool runCli(const QStringList &args, QString *output);

// A new, empty database on a server, for one run of a benchmark: made on the
// server that the URL `server` names (its role must be allowed to create
// databases), dropped again at the end. Throws AppError.
class ScratchServerDatabase
{
public:
    ScratchServerDatabase(const QString &server, const QString &prefix);
    ~ScratchServerDatabase();
    ScratchServerDatabase(const ScratchServerDatabase &) = delete;
    ScratchServerDatabase &operator=(const ScratchServerDatabase &) = delete;

    // The URL of the new database, the password of `server` included.
    QString urlText() const { return m_urlText; }
    ServerUrl url() const { return ServerUrl::parse(m_urlText); }

private:
    QString m_server;
    QString m_name, m_urlText;
};

} // namespace BenchSupport

#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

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

} // namespace BenchSupport

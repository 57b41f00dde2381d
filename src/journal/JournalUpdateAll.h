#pragma once

#include "journal/JournalUpdate.h"

#include <QList>
#include <atomic>
#include <functional>

// The journals of several registers brought up to date, `jobs` downloads at a
// time, each register in a worker of its own (JournalUpdate). A register that
// fails or cannot be reached does not stop the others. Blocks until all have
// ended; the callbacks come from the workers' threads.
namespace JournalUpdateAll
{

struct Callbacks {
    std::function<void(int index)> started;
    std::function<void(int index, qint64 n, qint64 m)> progress; // Z report n of m
    std::function<void(int index, const JournalUpdate::Result &result)> finished;
};

// The downloads that run at once when none is asked for.
constexpr int DefaultJobs = 4;

// Results in the order of `targets`. A raised `stop` ends every download soon,
// also in the middle of a transfer; what is stored stays.
QList<JournalUpdate::Result> run(const DatabaseLocation &database, const QList<RegisterTarget> &targets, int jobs,
                                 const std::atomic_bool &stop, const Callbacks &callbacks = {});

} // namespace JournalUpdateAll

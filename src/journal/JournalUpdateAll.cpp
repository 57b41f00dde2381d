#include "journal/JournalUpdateAll.h"

#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "register/RegisterError.h"

#include <QMutex>
#include <QThreadPool>
#include <memory>
#include <vector>

namespace JournalUpdateAll
{

namespace
{
// A register's update with nobody to show its messages to: its failure is
// worded from what it would have shown.
JournalUpdate::Result runQuietly(JournalUpdate &update, const JournalUpdate::Listener &listener)
{
    ActivityLog log;
    RecordingPrompts prompts;
    CommandContext context{log, prompts};
    JournalUpdate::Result result = update.run(context, listener);
    if (result.outcome == JournalUpdate::NotStored)
        result.error = QStringLiteral("КЛЭФ не сохранён: ") + result.error;
    if (result.error.isEmpty() && result.failed)
        result.error = prompts.firstError();
    if (result.error.isEmpty() && result.failed)
        result.error = RegisterError::heading(RegisterError::NoLink);
    result.error = result.error.simplified();
    return result;
}
} // namespace

QList<JournalUpdate::Result> run(const DatabaseLocation &database, const QList<RegisterTarget> &targets, int jobs,
                                 const std::atomic_bool &stop, const Callbacks &callbacks)
{
    QList<JournalUpdate::Result> results(targets.size());
    QMutex writer; // one download writes at a time
    // A pool of its own: the shared one is sized for the machine's cores, and
    // these workers mostly wait for the network.
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, jobs));
    std::vector<std::unique_ptr<JournalUpdate>> updates;
    for (const RegisterTarget &target : targets)
        updates.push_back(std::make_unique<JournalUpdate>(database, target, writer, JournalUpdate::Options()));
    for (int i = 0; i < targets.size(); ++i) {
        pool.start([&, i] {
            JournalUpdate::Result &result = results[i];
            if (stop) {
                result.failed = true;
                result.outcome = JournalUpdate::Stopped;
                result.error = QStringLiteral("остановлено");
            } else {
                if (callbacks.started)
                    callbacks.started(i);
                JournalUpdate::Listener listener;
                listener.reading = [&](qint64, qint64 n, qint64 m) {
                    if (callbacks.progress)
                        callbacks.progress(i, n, m);
                };
                result = runQuietly(*updates[i], listener);
            }
            if (callbacks.finished)
                callbacks.finished(i, result);
        });
    }
    // Once stop is raised, transfers in flight are cut short rather than awaited.
    while (!pool.waitForDone(50))
        if (stop)
            for (const auto &update : updates)
                update->stop();
    return results;
}

} // namespace JournalUpdateAll

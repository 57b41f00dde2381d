#include "journal/JournalUpdateAll.h"

#include <QMutex>
#include <QThreadPool>
#include <memory>
#include <vector>

namespace JournalUpdateAll
{

QList<JournalUpdate::Result> run(const QString &databasePath, const QList<RegisterTarget> &targets, int jobs,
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
        updates.push_back(std::make_unique<JournalUpdate>(databasePath, target, writer, stop));
    for (int i = 0; i < targets.size(); ++i) {
        pool.start([&, i] {
            JournalUpdate::Result &result = results[i];
            if (stop) {
                result.failed = true;
                result.error = QStringLiteral("остановлено");
            } else {
                if (callbacks.started)
                    callbacks.started(i);
                result = updates[i]->run([&](qint64 n, qint64 m) {
                    if (callbacks.progress)
                        callbacks.progress(i, n, m);
                });
            }
            if (callbacks.finished)
                callbacks.finished(i, result);
        });
    }
    // Once stop is raised, transfers in flight are cut short rather than awaited.
    while (!pool.waitForDone(50))
        if (stop)
            for (const auto &update : updates)
                update->abortTransfer();
    return results;
}

} // namespace JournalUpdateAll

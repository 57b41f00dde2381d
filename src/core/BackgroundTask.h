#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>

// A job on the shared worker pool whose state can be asked and which can be
// asked to cancel. The work itself tests isCancelRequested() where it can stop.
class BackgroundTask {
public:
    enum State { Queued, Running, Finished, Cancelled };

    static std::shared_ptr<BackgroundTask> start(std::function<void(BackgroundTask &)> work);

    State state() const { return m_state.load(); }
    // Asks a running job to stop; a queued job never starts its work.
    void cancel() { m_cancelRequested = true; }
    bool isCancelRequested() const { return m_cancelRequested.load(); }
    // Blocks until the job has finished or was cancelled.
    void wait();

private:
    void run();

    std::function<void(BackgroundTask &)> m_work;
    std::atomic<State> m_state{Queued};
    std::atomic_bool m_cancelRequested{false};
    QMutex m_mutex;
    QWaitCondition m_done;
};

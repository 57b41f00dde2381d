#include "core/BackgroundTask.h"

#include <QThreadPool>

std::shared_ptr<BackgroundTask> BackgroundTask::start(std::function<void(BackgroundTask &)> work)
{
    auto task = std::make_shared<BackgroundTask>();
    task->m_work = std::move(work);
    // The pool's copy keeps the task alive until its work is over.
    QThreadPool::globalInstance()->start([task] { task->run(); });
    return task;
}

void BackgroundTask::run()
{
    if (!m_cancelRequested) {
        m_state = Running;
        try {
            m_work(*this);
        } catch (...) {
            // An error inside a background job ends the job without a message.
        }
    }
    QMutexLocker lock(&m_mutex);
    m_state = m_cancelRequested ? Cancelled : Finished;
    m_done.wakeAll();
}

void BackgroundTask::wait()
{
    QMutexLocker lock(&m_mutex);
    while (m_state == Queued || m_state == Running)
        m_done.wait(&m_mutex);
}

/*
 * Runs a piece of work on a pool thread while the UI thread turns a local event loop that skips
 * user input, so the window repaints but no new command starts. The process-wide indicator
 * callback, kept in a function-local static, is switched on and off around that loop. A throw
 * inside the work is carried back as an exception_ptr and rethrown on the caller's thread.
 */
#include "core/WaitWithoutInput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent>
#include <exception>

namespace
{
std::function<void(bool)> &waitIndicator()
{
    static std::function<void(bool)> indicator;
    return indicator;
}
} // namespace

void setWaitIndicator(std::function<void(bool waiting)> indicator)
{
    waitIndicator() = std::move(indicator);
}

void waitWithoutInput(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // The lambda captures `failure` and `work` by reference; the function does not return before
    // the run has finished.
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    if (!watcher.isFinished()) {
        // Clicks and keys wait (no second command may start), but the window
        // repaints and shows that the program is busy.
        const std::function<void(bool)> indicator = waitIndicator();
        if (indicator)
            indicator(true);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (indicator)
            indicator(false);
    }
    watcher.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
}

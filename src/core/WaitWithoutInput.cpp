#include "core/WaitWithoutInput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QThread>
#include <QtConcurrent>
#include <exception>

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
        const bool windowed = qobject_cast<QGuiApplication *>(app) != nullptr;
        if (windowed)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (windowed)
            QGuiApplication::restoreOverrideCursor();
    }
    watcher.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
}

#include "reports/ReportJob.h"

#include "core/FailureText.h"
#include "reports/Report.h"

#include <QMetaObject>
#include <QPointer>

#include <exception>

std::shared_ptr<BackgroundTask> ReportJob::start(std::shared_ptr<BackgroundTask> previous, ReportTemplate tpl,
                                                 QString loadError, ReportBindings bindings, ReportLimits limits,
                                                 StopToken stop, QObject *context, std::function<void(Result &)> done)
{
    QPointer<QObject> receiver(context);
    return BackgroundTask::start([previous = std::move(previous), tpl = std::move(tpl), loadError,
                                  bindings = std::move(bindings), limits = std::move(limits), stop, receiver,
                                  done](BackgroundTask &task) mutable {
        // The report is shared: wait until the earlier preparation is over.
        if (previous)
            previous->wait();
        auto stopRequested = [&task, stop] { return task.isCancelRequested() || (stop && stop->load()); };
        limits.stopRequested = stopRequested;
        auto result = std::make_shared<Result>();
        try {
            result->ok = Report::prepare(tpl, loadError, bindings, result->pages, &result->errorText, limits);
            result->stopped = !result->ok && stopRequested();
        } catch (const std::exception &e) {
            // The window must hear of the end in any case: its buttons wait for it.
            result->ok = false;
            result->pages = PreparedReport();
            result->errorText = failureText(e);
        }
        result->tpl = std::move(tpl);
        if (!receiver)
            return;
        // Posted before this job ends, so before any later job posts its pages:
        // the pages arrive in the order the jobs ran.
        QMetaObject::invokeMethod(
            receiver.data(), [result, done] { done(*result); }, Qt::QueuedConnection);
    });
}

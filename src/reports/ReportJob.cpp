/*
 * Queues report preparations and runs them one at a time on a Worker. prepare() appends a request
 * and starts it if nothing runs. When the worker finishes, ended() hands that run's Result to the
 * done callback, then starts the next request or emits idle(). stop() marks waiting requests and
 * cancels the running one. Stopped requests still run in turn, but they see a stop request at
 * once, so each is still handed over.
 */
#include "reports/ReportJob.h"

#include "core/CancelToken.h"
#include "core/FailureText.h"
#include "reports/Report.h"

#include <exception>

ReportJob::ReportJob(CommandContext context, std::function<void(Result &)> done, QObject *parent)
    : QObject(parent), m_worker(context), m_done(std::move(done))
{
    // The worker's finish is what advances the queue.
    connect(&m_worker, &Worker::finished, this, &ReportJob::ended);
}

void ReportJob::prepare(ReportTemplate tpl, QString loadError, ReportBindings bindings, ReportLimits limits)
{
    m_waiting.push_back({std::move(tpl), std::move(loadError), std::move(bindings), std::move(limits)});
    startNext();
}

void ReportJob::stop()
{
    for (Request &request : m_waiting)
        request.stopped = true;
    m_worker.cancel();
}

void ReportJob::startNext()
{
    if (m_worker.isRunning() || m_waiting.empty())
        return;
    // The request moves into a shared pointer, so the worker lambda owns it after the deque entry
    // is gone. Each run gets its own Result.
    auto request = std::make_shared<Request>(std::move(m_waiting.front()));
    m_waiting.pop_front();
    m_result = std::make_shared<Result>();
    m_worker.start([request, result = m_result](CommandContext &context) {
        const CancelToken *cancel = context.cancel;
        const bool stoppedWaiting = request->stopped;
        // The waiting stop flag is read once, at start; after that, stop() reaches this run only
        // through the cancel token.
        auto stopRequested = [cancel, stoppedWaiting] { return stoppedWaiting || cancel->isCancelled(); };
        request->limits.stopRequested = stopRequested;
        try {
            result->ok = Report::prepare(request->tpl, request->loadError, request->bindings, result->pages,
                                         &result->errorText, request->limits);
            // A result counts as stopped only when preparation failed while a stop was asked.
            result->stopped = !result->ok && stopRequested();
        } catch (const std::exception &e) {
            // The window must hear of the end in any case: its buttons wait for it.
            result->ok = false;
            result->pages = PreparedReport();
            result->errorText = failureText(e);
        }
        // The template is handed back in the result for the done callback.
        result->tpl = std::move(request->tpl);
    });
}

void ReportJob::ended()
{
    // m_result is taken out before the callback, because startNext() replaces it for the next run.
    const std::shared_ptr<Result> result = std::move(m_result);
    m_done(*result);
    if (m_waiting.empty())
        Q_EMIT idle();
    else
        startNext();
}

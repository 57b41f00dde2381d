#pragma once

#include "core/Worker.h"
#include "reports/ReportBindings.h"
#include "reports/ReportLimits.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"

#include <QObject>
#include <deque>
#include <functional>
#include <memory>

// Report preparations on a worker, one after another in the order asked: the
// newest command's report is the one handed over last.
class ReportJob : public QObject
{
    Q_OBJECT
public:
    struct Result {
        ReportTemplate tpl;
        PreparedReport pages;
        QString errorText;
        bool ok = false;
        bool stopped = false; // asked to stop before it was over
    };

    // `done` takes each result on the thread that owns the job, also when the
    // preparation failed with an exception or was stopped.
    ReportJob(CommandContext context, std::function<void(Result &)> done, QObject *parent = nullptr);

    // `limits` bound the preparation; their stop request is the job's own.
    void prepare(ReportTemplate tpl, QString loadError, ReportBindings bindings, ReportLimits limits = {});
    // "Стоп": the preparation under way and those waiting end at once; each is
    // still handed over, as stopped.
    void stop();
    // A preparation runs or waits.
    bool isBusy() const { return m_worker.isRunning() || !m_waiting.empty(); }

Q_SIGNALS:
    // The last preparation asked for has been handed over.
    void idle();

private:
    struct Request {
        ReportTemplate tpl;
        QString loadError;
        ReportBindings bindings;
        ReportLimits limits;
        bool stopped = false; // stopped while it waited
    };
    void startNext();
    void ended();

    Worker m_worker;
    std::function<void(Result &)> m_done;
    std::deque<Request> m_waiting;
    std::shared_ptr<Result> m_result; // of the preparation under way
};

#pragma once

#include "core/BackgroundTask.h"
#include "reports/ReportBindings.h"
#include "reports/ReportLimits.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

// A report preparation on the shared worker pool. Jobs run one after another:
// a new job starts preparing only when the one before it has ended, so the
// newest command's report is the one shown last.
class ReportJob
{
public:
    struct Result {
        ReportTemplate tpl;
        PreparedReport pages;
        QString errorText;
        bool ok = false;
        bool stopped = false; // asked to stop before it was over
    };

    // Raised to stop a preparation: from the window, or by a newer command.
    using StopToken = std::shared_ptr<std::atomic_bool>;

    // `done` runs on the thread of `context` once the preparation has ended, also
    // when it failed with an exception or was stopped (by `stop` or by cancelling
    // the job); it is dropped when `context` is gone. `limits` bound the
    // preparation; their stop request is the job's own.
    static std::shared_ptr<BackgroundTask> start(std::shared_ptr<BackgroundTask> previous, ReportTemplate tpl,
                                                 QString loadError, ReportBindings bindings, ReportLimits limits,
                                                 StopToken stop, QObject *context, std::function<void(Result &)> done);
};

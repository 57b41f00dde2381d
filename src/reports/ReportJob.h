#pragma once

#include "core/BackgroundTask.h"
#include "reports/ReportBindings.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"

#include <QObject>
#include <functional>
#include <memory>

// A report preparation on the shared worker pool. Jobs run one after another:
// a new job starts preparing only when the one before it has ended, so the
// newest command's report is the one shown last.
class ReportJob {
public:
    struct Result {
        ReportTemplate tpl;
        PreparedReport pages;
        QString errorText;
        bool ok = false;
    };

    // `done` runs on the thread of `context` once the preparation has ended, also
    // when it failed with an exception; it is dropped when `context` is gone.
    static std::shared_ptr<BackgroundTask> start(std::shared_ptr<BackgroundTask> previous, ReportTemplate tpl,
                                                 QString loadError, ReportBindings bindings, QObject *context,
                                                 std::function<void(Result &)> done);
};

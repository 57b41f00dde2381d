#pragma once

#include "reports/ReportBindings.h"
#include "reports/ReportLimits.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"

#include <QString>

// Lays a template out over bound rows: bands, groups, aggregates, page breaks,
// page numbers. Reads only the template and the snapshots it is given, so it may
// run on a worker thread.
class ReportEngine
{
public:
    // Fills `out` and returns true when the report prepared. `errorText` lists what
    // failed (unknown data sets, fields, broken expressions, cycles, a limit
    // reached: preparation fails) and what the template holds that the engine
    // does not print (it prepares anyway).
    static bool prepare(const ReportTemplate &tpl, const ReportBindings &bindings, PreparedReport &out,
                        QString *errorText, const ReportLimits &limits = {});
};

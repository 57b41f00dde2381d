#pragma once

#include "reports/ReportBindings.h"
#include "reports/ReportLimits.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"

#include <QString>

// The program's one report: the template loaded last (or the built-in layout
// until the first load) and the pages prepared from it.
class Report
{
public:
    Report();

    // Clears the report, then fills it from the file. A missing file leaves an
    // empty report without complaint; an unreadable one makes the next
    // preparation fail with the reason.
    void loadFromFile(const QString &path);
    void setTemplate(ReportTemplate tpl, const QString &loadError = {});
    const ReportTemplate &reportTemplate() const { return m_template; }
    QString loadError() const { return m_loadError; }

    // The most pages a preparation of this report may make.
    void setPageLimit(int pages) { m_limits.pageLimit = pages; }
    int pageLimit() const { return m_limits.pageLimit; }

    // Prepares from scratch; earlier pages are discarded. On failure the earlier
    // pages stay and errorText() says why.
    bool prepare(const ReportBindings &bindings);
    // Pages prepared elsewhere (a background job) from this report's template.
    void setPrepared(PreparedReport pages, const QString &errorText);
    const PreparedReport &prepared() const { return m_prepared; }
    // What failed, and what the template holds that was not printed.
    QString errorText() const { return m_errorText; }

    // A template prepared on its own: for jobs that must not touch the report
    // while it is shown.
    static bool prepare(const ReportTemplate &tpl, const QString &loadError, const ReportBindings &bindings,
                        PreparedReport &out, QString *errorText, const ReportLimits &limits = {});
    // The layout the report holds until a template is loaded: Z reports on A4
    // landscape.
    static ReportTemplate builtInLayout();

private:
    ReportTemplate m_template;
    QString m_loadError;
    PreparedReport m_prepared;
    QString m_errorText;
    ReportLimits m_limits;
};

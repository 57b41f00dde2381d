/*
 * Carries out the report menu's commands. It gathers the sales and journal data the tabs currently
 * show, binds it to a template and hands the preparation to a background job whose result goes to
 * the report window. The constructor wires the window's binding callback, its stop and close
 * signals, and the job's idle signal. The idle handler both lifts the window's preparing state and
 * starts a deferred "Приказ 49". runInBackground loads the template before binding, because the
 * bindings are built from it. prepareOrder49 instead prepares through the window itself, and is
 * put off while the job is busy.
 */
#include "app/reports/ReportMenu.h"

#include "app/reports/Order49Period.h"
#include "app/reports/ReportWindow.h"
#include "app/tabs/JournalTab.h"
#include "app/tabs/SalesTab.h"
#include "db/Database.h"
#include "db/repositories/JournalQueries.h"
#include "reports/ReportJob.h"

#include <QCheckBox>
#include <QPointer>

ReportMenu::ReportMenu(CommandContext context, Database &database, ReportWindow &form3, SalesTab &sales,
                       JournalTab &journal, QWidget *window, const QDate &startDate, const QString &templateFolder,
                       QObject *parent)
    : QObject(parent), m_database(database), m_form3(form3), m_sales(sales), m_journal(journal),
      m_templateFolder(templateFolder), m_order49Period(new Order49Period(startDate, window)),
      m_job(new ReportJob(
          context, [this](ReportJob::Result &result) { m_form3.takeJobResult(result); }, this))
{
    setObjectName(QStringLiteral("ReportMenu"));
    connect(m_order49Period, &QDialog::accepted, this, &ReportMenu::prepareOrder49);

    // Bindings for templates the window binds on its own. The dates are read when the window calls
    // this. The sales lines are always the listed ones, never those picked for a particular
    // command.
    form3.bindings = [this](const ReportTemplate &tpl) {
        const ReportCommands::UserDates dates = userDates();
        return ReportCommands::bindings(tpl, m_database, reportData(m_sales.listedLines()),
                                        [dates](const QString &field) { return dates.value(field); });
    };
    connect(&form3, &ReportWindow::stopRequested, m_job, &ReportJob::stop);
    // Closing the report window brings the journal's receipts back to their Z report.
    connect(&form3, &ReportWindow::closed, &journal, &JournalTab::showDocumentsOfZReport);
    // The flag is cleared before the call. If the job is somehow busy again, prepareOrder49 simply
    // sets it anew and waits for the next idle.
    connect(m_job, &ReportJob::idle, this, [this] {
        m_form3.setPreparing(false);
        if (m_order49Waiting) {
            m_order49Waiting = false;
            prepareOrder49();
        }
    });
}

ReportCommands::UserDates ReportMenu::userDates() const
{
    return {m_order49Period->from(), m_order49Period->to(), m_sales.fromDate(), m_sales.toDate()};
}

ReportCommands::Inputs ReportMenu::inputs() const
{
    return m_sales.reportInputs();
}

ReportCommands::ReportData ReportMenu::reportData(const RowQuery &salesLines) const
{
    const QString zn = m_journal.registerZn();
    return {salesLines, JournalQueries::typeTotals(zn, m_order49Period->from(), m_order49Period->to()),
            m_journal.shownDocuments(), JournalQueries::zReports(zn)};
}

void ReportMenu::runInBackground(ReportCommands::Command command)
{
    // Sales reports get the lines chosen for their command; every other command takes whatever the
    // sales list shows now.
    const RowQuery salesLines =
        ReportCommands::isSalesReport(command) ? m_sales.linesForReport(command) : m_sales.listedLines();
    // The journal is switched before its documents are read by reportData below: all registers'
    // lines for sales reports, or the sales tab's period for receipts.
    if (ReportCommands::isSalesReport(command))
        m_journal.showLinesOfAllRegisters();
    else if (command == ReportCommands::Command::Receipts)
        m_journal.showDocumentsOfPeriod(inputs().from, inputs().to);
    m_form3.show();
    m_form3.raise();
    m_form3.setIndicator(true);
    // The template is read here so that only the rows it uses are read, and
    // read now: nothing can change under the preparation.
    Report loaded;
    loaded.loadFromFile(ReportCommands::templatePath(command, m_templateFolder));
    const ReportCommands::UserDates dates = userDates();
    ReportBindings data = ReportCommands::bindings(loaded.reportTemplate(), m_database, reportData(salesLines),
                                                   [dates](const QString &field) { return dates.value(field); });
    m_form3.setPreparing(true);
    ReportLimits limits;
    limits.pageLimit = m_form3.report.pageLimit();
    // The job may call this off the GUI thread, so each update is posted to the window's thread as
    // a queued call. The QPointer becomes null once the window is destroyed.
    limits.progress = [window = QPointer<ReportWindow>(&m_form3)](int row, int rows) {
        QMetaObject::invokeMethod(
            window, [window, row, rows] { window->showProgress(row, rows); }, Qt::QueuedConnection);
    };
    // A failed load is not handled here; its error travels to the job together with the template.
    m_job->prepare(loaded.reportTemplate(), loaded.loadError(), std::move(data), std::move(limits));
}

void ReportMenu::order49()
{
    m_order49Period->showLastPeriod();
    m_order49Period->open();
}

void ReportMenu::prepareOrder49()
{
    // Only one preparation can use the window's report, so a request during a background run is
    // remembered and replayed by the idle handler.
    if (m_job->isBusy()) {
        m_order49Waiting = true;
        return;
    }
    m_form3.show();
    m_form3.raise();
    m_form3.loadTemplate(ReportCommands::templatePath(ReportCommands::Command::Order49, m_templateFolder));
    // The indicator turns from the window's creation on; shown, the report is ready.
    if (m_form3.prepareAndShow())
        m_form3.setIndicator(false);
}

#include "app/reports/ReportMenu.h"

#include "app/tabs/SalesTab.h"
#include "app/reports/ReportWindow.h"
#include "core/WaitWithoutInput.h"
#include "db/TForm2.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QVBoxLayout>

ReportMenu::ReportMenu(TForm2 &form2, ReportWindow &form3, SalesTab &sales, QWidget *order49Page, const QDate &startDate,
                       std::shared_ptr<BackgroundTask> &lastJob, QObject *parent)
    : QObject(parent), m_form2(form2), m_form3(form3), m_sales(sales), m_lastJob(lastJob)
{
    setObjectName(QStringLiteral("ReportMenu"));
    auto *layout = new QVBoxLayout(order49Page);
    DateTimePicker1 = new QDateEdit(QDate(2016, 1, 1), order49Page);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(startDate, order49Page);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    layout->addWidget(DateTimePicker1);
    layout->addWidget(DateTimePicker2);
    layout->addStretch(1);

    form3.bindings = [this](const ReportTemplate &tpl) {
        const ReportCommands::UserDates dates = userDates();
        return ReportCommands::bindings(tpl, reportData(), [dates](const QString &field) { return dates.value(field); });
    };
    // Closing the report window brings the journal's receipts back to their Z report.
    connect(&form3, &ReportWindow::closed, this, [this] {
        DataSet &receipts = *m_form2.qry_ch;
        receipts.close();
        receipts.setSql(QStringLiteral("select * from tb_ch WHERE z=:z and zn=:zn"));
        receipts.open();
    });
}

ReportCommands::UserDates ReportMenu::userDates() const
{
    return {DateTimePicker1->date(), DateTimePicker2->date(), m_sales.fromDate(), m_sales.toDate()};
}

ReportCommands::Inputs ReportMenu::inputs() const
{
    return m_sales.reportInputs();
}

void ReportMenu::waitForRunningJob()
{
    const std::shared_ptr<BackgroundTask> job = m_lastJob;
    if (job && (job->state() == BackgroundTask::Queued || job->state() == BackgroundTask::Running))
        waitWithoutInput([job] { job->wait(); });
}

ReportCommands::ReportData ReportMenu::reportData() const
{
    return {*m_form2.qry_rep, *m_form2.qry_pz, *m_form2.qry_ch, *m_form2.qry_z};
}

void ReportMenu::runInBackground(ReportCommands::Command command)
{
    ReportCommands::prepareData(command, reportData(), inputs());
    if (ReportCommands::isSalesReport(command)) {
        // The sales commands show every receipt line of every register on the journal tab.
        DataSet &lines = *m_form2.qry_pr;
        lines.close();
        lines.setSql(QStringLiteral("select * from tb_pr "));
        lines.open();
    }
    m_form3.show();
    m_form3.raise();
    m_form3.setIndicator(true);
    std::shared_ptr<BackgroundTask> previous = m_lastJob;
    if (previous && previous->state() == BackgroundTask::Running)
        previous->cancel();
    // The template is read here so that only the data sets it uses are copied,
    // and copied now: nothing can change under the preparation.
    Report loaded;
    loaded.loadFromFile(ReportCommands::templatePath(command, QDir::currentPath()));
    ReportBindings data = m_form3.bindings(loaded.reportTemplate());
    m_form3.setPreparing(true);
    auto job = std::make_shared<std::shared_ptr<BackgroundTask>>();
    *job = ReportJob::start(previous, loaded.reportTemplate(), loaded.loadError(), std::move(data), &m_form3,
                            [this, job](ReportJob::Result &result) {
                                m_form3.takeJobResult(result);
                                // The newest report job has ended, whatever
                                // other command took the job slot meanwhile.
                                if (m_newestJob == *job)
                                    m_form3.setPreparing(false);
                                job->reset(); // the job no longer needs to know itself
                            });
    m_newestJob = *job;
    m_lastJob = *job;
}

void ReportMenu::order49()
{
    waitForRunningJob();
    m_form3.show();
    m_form3.raise();
    m_form3.loadTemplate(ReportCommands::templatePath(ReportCommands::Command::Order49, QDir::currentPath()));
    // The indicator turns from the window's creation on; shown, the report is ready.
    if (m_form3.prepareAndShow())
        m_form3.setIndicator(false);
}

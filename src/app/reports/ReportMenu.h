#pragma once

#include "reports/ReportCommands.h"

#include "core/BackgroundTask.h"
#include "reports/ReportJob.h"

#include <QObject>
#include <memory>

class Database;
class JournalTab;
class QDateEdit;
class QWidget;
class ReportWindow;
class SalesTab;

// The commands of the menu "Отчёт": each readies its data, brings up the report
// window and has its template prepared (in the background, but for "Приказ 49").
// The data is read through the window's connection as the tabs show it: the
// sales tab's list and the journal tab's documents. The window connects its
// menu entries to them.
class ReportMenu : public QObject
{
    Q_OBJECT
public:
    // The period pickers of "Приказ 49" go on `order49Page` (the second starts
    // at `startDate`); `lastJob` is the window's slot for the last background
    // job of a goods read or a report command.
    ReportMenu(Database &database, ReportWindow &form3, SalesTab &sales, JournalTab &journal, QWidget *order49Page,
               const QDate &startDate, std::shared_ptr<BackgroundTask> &lastJob, QObject *parent);

    // The period pickers of the never-shown tab "Отчёт Приказ 49".
    QDateEdit *DateTimePicker1, *DateTimePicker2;

    void salesFull() { runInBackground(ReportCommands::Command::SalesFull); }
    void salesByGoods() { runInBackground(ReportCommands::Command::SalesByGoods); }
    void salesByGoodsShort() { runInBackground(ReportCommands::Command::SalesByGoodsShort); }
    void salesByGoodsForDate() { runInBackground(ReportCommands::Command::SalesByGoodsForDate); }
    void receipts() { runInBackground(ReportCommands::Command::Receipts); }
    void userTemplate() { runInBackground(ReportCommands::Command::UserTemplate); }
    void order49();

    ReportCommands::UserDates userDates() const;

private:
    void runInBackground(ReportCommands::Command command);
    ReportCommands::Inputs inputs() const;
    // The data as the tabs show it now; the sales lines as given.
    ReportCommands::ReportData reportData(const RowQuery &salesLines) const;
    // The report is shared: act only when no background preparation is running.
    void waitForRunningJob();

    Database &m_database;
    ReportWindow &m_form3;
    SalesTab &m_sales;
    JournalTab &m_journal;
    std::shared_ptr<BackgroundTask> &m_lastJob;
    // The last report job started; the window's buttons come back when it ends.
    std::shared_ptr<BackgroundTask> m_newestJob;
    // Raised by the window's "Стоп" to stop that job.
    ReportJob::StopToken m_stopNewest;
};

#pragma once

#include "reports/ReportCommands.h"

#include "core/BackgroundTask.h"

#include <QObject>
#include <memory>

class QDateEdit;
class SalesTab;
class TForm1;
class TForm2;
class TForm3;

// The commands of the menu "Отчёт": each readies its data, brings up the report
// window and has its template prepared (in the background, but for "Приказ 49").
class ReportMenu : public QObject {
    Q_OBJECT
public:
    ReportMenu(TForm1 &form1, TForm2 &form2, TForm3 &form3, SalesTab &sales);

    // The period pickers of the never-shown tab "Отчёт Приказ 49".
    QDateEdit *DateTimePicker1, *DateTimePicker2;

    void N23Click() { runInBackground(ReportCommands::Command::SalesFull); }
    void N24Click() { runInBackground(ReportCommands::Command::SalesByGoods); }
    void N25Click() { runInBackground(ReportCommands::Command::SalesByGoodsShort); }
    void N26Click() { runInBackground(ReportCommands::Command::SalesByGoodsForDate); }
    void g3Click() { runInBackground(ReportCommands::Command::Receipts); }
    void N31Click() { runInBackground(ReportCommands::Command::UserTemplate); }
    void G2Click();

    ReportCommands::UserDates userDates() const;

private:
    void runInBackground(ReportCommands::Command command);
    ReportCommands::Inputs inputs() const;
    ReportCommands::ReportData reportData() const;
    // The report is shared: act only when no background preparation is running.
    void waitForRunningJob();

    TForm1 &m_form1;
    TForm2 &m_form2;
    TForm3 &m_form3;
    SalesTab &m_sales;
    // The last report job started; the window's buttons come back when it ends.
    std::shared_ptr<BackgroundTask> m_newestJob;
};

#pragma once

#include "core/CommandContext.h"
#include "reports/ReportCommands.h"

#include <QObject>

class Database;
class JournalTab;
class Order49Period;
class QWidget;
class ReportJob;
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
    // The period of "Приказ 49" is asked in a dialog over `window` (the
    // program's start is its "today"); the templates are read from `templateFolder`.
    ReportMenu(CommandContext context, Database &database, ReportWindow &form3, SalesTab &sales, JournalTab &journal,
               QWidget *window, const QDate &startDate, const QString &templateFolder, QObject *parent);

    void salesFull() { runInBackground(ReportCommands::Command::SalesFull); }
    void salesByGoods() { runInBackground(ReportCommands::Command::SalesByGoods); }
    void salesByGoodsShort() { runInBackground(ReportCommands::Command::SalesByGoodsShort); }
    void salesByGoodsForDate() { runInBackground(ReportCommands::Command::SalesByGoodsForDate); }
    void receipts() { runInBackground(ReportCommands::Command::Receipts); }
    void userTemplate() { runInBackground(ReportCommands::Command::UserTemplate); }
    // Asks for the period; the report follows once it is given.
    void order49();

    ReportCommands::UserDates userDates() const;

private:
    void runInBackground(ReportCommands::Command command);
    // "Приказ 49" over the period given.
    void prepareOrder49();
    ReportCommands::Inputs inputs() const;
    // The data as the tabs show it now; the sales lines as given.
    ReportCommands::ReportData reportData(const RowQuery &salesLines) const;
    Database &m_database;
    ReportWindow &m_form3;
    SalesTab &m_sales;
    JournalTab &m_journal;
    const QString m_templateFolder;
    Order49Period *m_order49Period;
    // The background preparations; the window's buttons come back when the last ends.
    ReportJob *m_job;
    // "Приказ 49" waits until no background preparation runs: the report is shared.
    bool m_order49Waiting = false;
};

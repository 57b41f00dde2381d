// MainWindow's binding to the data module: the tabs over its data sets, and the
// top panel and the commands that read or change them.
#include "app/main/MainWindow.h"

#include "app/main/ActiveRegister.h"
#include "app/tabs/CodesTab.h"
#include "app/widgets/DBEdit.h"
#include "app/widgets/DBLookupComboBox.h"
#include "app/tabs/GoodsTab.h"
#include "app/tabs/JournalTab.h"
#include "app/tabs/RegistersTab.h"
#include "app/reports/ReportMenu.h"
#include "app/tabs/SalesTab.h"
#include "app/reports/ReportWindow.h"
#include "db/RestoreCommand.h"
#include "db/TForm2.h"

#include <QAction>
#include <QVBoxLayout>

namespace
{
// The register commands talk to the active register's row of qry_zn.
std::function<RegisterTarget()> activeRegisterOf(TForm2 &form2, SalesTab *sales)
{
    return [&form2, sales] {
        // Each exchange's set-up opens the sales lines again when a failed
        // "Применить" left them closed, so the sales grid does not stay empty.
        if (sales)
            sales->reopenIfClosed();
        return ActiveRegister::current(form2);
    };
}

// A tab page gets its content as the page's only widget.
template <typename Tab> Tab *fillPage(QWidget *page, Tab *tab)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
    return tab;
}
} // namespace

// The password and IP boxes show the active register; the lookup box chooses it.
void MainWindow::bindTopPanel(TForm2 &form2)
{
    DBEdit1->setDataField(form2.qry_zn, QStringLiteral("pass"));
    DBEdit2->setDataField(form2.qry_zn, QStringLiteral("ip"));
    DBLookupComboBox *lookup = DBLookupComboBox1;
    lookup->setListSource(form2.qry_zn, QStringLiteral("zn"));
    lookup->setKeyValue(form2.activeRegisterZn());
    connect(lookup, &DBLookupComboBox::keyChosen, &form2, &TForm2::setActiveRegister);
    connect(&form2, &TForm2::activeRegisterChanged, lookup, &DBLookupComboBox::setKeyValue);
}

void MainWindow::bindRestore(TForm2 &form2)
{
    N29->setEnabled(true);
    connect(N29, &QAction::triggered, this, [this, &form2] {
        CommandContext context = this->context();
        if (!context.prompts.confirm(QStringLiteral("Подтверждение"),
                                     QStringLiteral("Заменить базу данных копией из архива? Все данные, внесённые "
                                                    "после создания архива, будут потеряны.")))
            return;
        RestoreCommand::restoreDatabase(context, form2, [this] { restartClick(); });
    });
}

// "УКТ ЗЕТ" reads the abbreviation table, the in-cell selector offers the codes of tb_kf and the
// box at the right shows the active register's header.
void MainWindow::bindGoodsTab(TForm2 &form2)
{
    goodsTab->showData(form2.con_tb, *form2.qry_zn);
    goodsTab->setUktZedCodes(form2.kfPickList);
    connect(&form2, &TForm2::pickListsChanged, goodsTab,
            [this, &form2] { goodsTab->setUktZedCodes(form2.kfPickList); });
}

void MainWindow::bindDataModule(TForm2 &form2)
{
    // The sales lines follow the active register.
    auto *salesTab = fillPage(TabSales, new SalesTab(form2.con_tb, m_log, session.StampTime.date(), TabSales));
    salesTab->showRegister(form2.activeRegisterZn());
    connect(&form2, &TForm2::activeRegisterChanged, salesTab, &SalesTab::showRegister);

    bindTopPanel(form2);
    setActiveRegisterSource(activeRegisterOf(form2, salesTab));
    registersTab = fillPage(TabRegisters, new RegistersTab(context(), *form2.qry_zn, activeRegisterOf(form2, salesTab),
                                                           TabRegisters));
    fillPage(TabCodes, new CodesTab(context(), form2, TabCodes));
    bindRestore(form2);
    bindGoodsTab(form2);

    auto *journalTab = fillPage(TabJournal, new JournalTab(context(), form2, TabJournal));
    connect(DBLookupComboBox1, &DBLookupComboBox::keyChosen, journalTab, &JournalTab::restartFromFirstZReport);
    // The download keeps to the register it started with: no other is chosen meanwhile.
    connect(journalTab, &JournalTab::downloadRunningChanged, DBLookupComboBox1, [this](bool running) {
        DBLookupComboBox1->setDisabled(running);
        registersTab->setChoosingEnabled(!running);
    });
    // The sales grid no longer lists what a deletion took away.
    connect(journalTab, &JournalTab::journalDeleted, salesTab, &SalesTab::reload);
    // The report window, hidden until a report command shows it.
    auto *form3 = new ReportWindow(m_prompts, this);
    auto *reports = new ReportMenu(form2.con_tb, *form3, *salesTab, *journalTab, TabOrder49,
                                   session.StampTime.date(), task, this);
    const QList<std::pair<QAction *, void (ReportMenu::*)()>> commands{
        {N23, &ReportMenu::salesFull},           {N24, &ReportMenu::salesByGoods}, {N25, &ReportMenu::salesByGoodsShort},
        {N26, &ReportMenu::salesByGoodsForDate}, {g3, &ReportMenu::receipts},      {N31, &ReportMenu::userTemplate},
        {G2, &ReportMenu::order49}};
    for (const auto &[action, handler] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, reports, handler);
    }
}

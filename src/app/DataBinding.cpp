#include "app/DataBinding.h"

#include "app/ActiveRegister.h"
#include "app/CodesTab.h"
#include "app/DBEdit.h"
#include "app/DBLookupComboBox.h"
#include "app/GoodsTab.h"
#include "app/JournalTab.h"
#include "app/RegistersTab.h"
#include "app/ReportMenu.h"
#include "app/SalesTab.h"
#include "app/TForm1.h"
#include "app/TForm3.h"
#include "db/RestoreCommand.h"
#include "db/TForm2.h"

#include <QAction>
#include <QVBoxLayout>

namespace
{
// The password and IP boxes show the active register; the lookup box chooses it.
void bindTopPanel(TForm1 &form1, TForm2 &form2)
{
    form1.DBEdit1->setDataField(form2.qry_zn, QStringLiteral("pass"));
    form1.DBEdit2->setDataField(form2.qry_zn, QStringLiteral("ip"));
    DBLookupComboBox *lookup = form1.DBLookupComboBox1;
    lookup->setListSource(form2.qry_zn, QStringLiteral("zn"));
    lookup->setKeyValue(form2.activeRegisterZn());
    QObject::connect(lookup, &DBLookupComboBox::keyChosen, &form2, &TForm2::setActiveRegister);
    QObject::connect(&form2, &TForm2::activeRegisterChanged, lookup, &DBLookupComboBox::setKeyValue);
}

// The register commands talk to the active register's row of qry_zn.
std::function<RegisterTarget()> activeRegisterOf(TForm2 &form2)
{
    return [&form2] {
        // Each exchange's set-up opens the sales lines again when a failed
        // "Применить" left them closed, so the sales grid does not stay empty.
        form2.openSalesLines();
        return ActiveRegister::current(form2);
    };
}

void bindRestore(TForm1 &form1, TForm2 &form2)
{
    form1.N29->setEnabled(true);
    QObject::connect(form1.N29, &QAction::triggered, &form1, [&form1, &form2] {
        CommandContext context = form1.context();
        if (!context.prompts.confirm(QStringLiteral("Подтверждение"),
                                     QStringLiteral("Заменить базу данных копией из архива? Все данные, внесённые "
                                                    "после создания архива, будут потеряны.")))
            return;
        RestoreCommand::restoreDatabase(context, form2, [&form1] { form1.restartClick(); });
    });
}

// "УКТ ЗЕТ" reads qry_f, the in-cell selector offers the codes of tb_kf and the
// box at the right shows the active register's header.
void bindGoodsTab(TForm1 &form1, TForm2 &form2)
{
    GoodsTab &goods = *form1.goodsTab;
    goods.showData(*form2.qry_f, *form2.qry_zn);
    goods.setUktZedCodes(form2.kfPickList);
    QObject::connect(&form2, &TForm2::pickListsChanged, &goods,
                     [&goods, &form2] { goods.setUktZedCodes(form2.kfPickList); });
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

void bindDataModule(TForm1 &form1, TForm2 &form2)
{
    form1.Form2 = &form2;
    bindTopPanel(form1, form2);
    form1.setActiveRegisterSource(activeRegisterOf(form2));
    form1.registersTab = fillPage(form1.TabRegisters, new RegistersTab(form1.context(), *form2.qry_zn,
                                                                       activeRegisterOf(form2), form1.TabRegisters));
    form1.codesTab = fillPage(form1.TabCodes, new CodesTab(form1.context(), form2, form1.TabCodes));
    bindRestore(form1, form2);
    bindGoodsTab(form1, form2);

    form1.journalTab = fillPage(form1.TabJournal, new JournalTab(form1.context(), form2, form1.TabJournal));
    QObject::connect(form1.DBLookupComboBox1, &DBLookupComboBox::keyChosen, form1.journalTab,
                     &JournalTab::restartFromFirstZReport);
    // The download keeps to the register it started with: no other is chosen meanwhile.
    QObject::connect(form1.journalTab, &JournalTab::downloadRunningChanged, form1.DBLookupComboBox1,
                     [&form1](bool running) {
                         form1.DBLookupComboBox1->setDisabled(running);
                         form1.registersTab->setChoosingEnabled(!running);
                     });
    form1.salesTab = fillPage(form1.TabSales, new SalesTab(form2, form1.activityLog, form1.session.StampTime.date(),
                                                           form1.TabSales));
    form1.Form3 = new TForm3(form1.prompts(), &form1);
    form1.reportMenu = new ReportMenu(form1, form2, *form1.Form3, *form1.salesTab);
}

#include "app/DataBinding.h"

#include "app/DBEdit.h"
#include "app/DBLookupComboBox.h"
#include "app/RegistersTab.h"
#include "app/TForm1.h"
#include "db/TForm2.h"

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
    form1.registersTab = fillPage(form1.TabRegisters, new RegistersTab(form1, form2, form1.TabRegisters));
}

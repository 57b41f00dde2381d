#include "app/tabs/RegistersTab.h"

#include "app/widgets/DBMemo.h"
#include "app/widgets/DataGrid.h"
#include "app/widgets/DataNavigator.h"
#include "db/DataSet.h"
#include "register/RegisterHeader.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTextOption>

const QStringList RegistersTab::SerialPrefixes = {QStringLiteral("ОН10"), QStringLiteral("ОН20"),
                                                  QStringLiteral("ОН30")};

RegistersTab::RegistersTab(CommandContext context, DataSet &registers, std::function<RegisterTarget()> activeRegister,
                           QWidget *parent)
    : QWidget(parent), m_context(context), m_registers(registers), m_activeRegister(std::move(activeRegister))
{
    setObjectName(QStringLiteral("RegistersTab"));
    DBNavigator1 = new DataNavigator(context.prompts, this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSet(&registers);

    DBGrid2 = new DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(16);
    DBGrid2->setFont(gridFont);
    DataSetModel::Column zn;
    zn.field = QStringLiteral("zn");
    zn.title = QStringLiteral("заводской номер");
    zn.width = 181;
    zn.alignment = Qt::AlignCenter;
    zn.pickList = SerialPrefixes;
    DataSetModel::Column pass;
    pass.field = QStringLiteral("pass");
    pass.title = QStringLiteral("пароль");
    pass.width = 98;
    pass.alignment = Qt::AlignRight | Qt::AlignVCenter;
    pass.masked = true;
    DataSetModel::Column ip;
    ip.field = QStringLiteral("ip");
    ip.title = QStringLiteral("ip");
    ip.width = 226;
    ip.alignment = Qt::AlignCenter;
    DBGrid2->setDataSet(&registers, {zn, pass, ip});
    DBGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    DBMemo1 = new DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFrameShape(QFrame::NoFrame);
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(19);
    DBMemo1->setFont(memoFont);
    QPalette memoPalette = DBMemo1->palette();
    memoPalette.setColor(QPalette::Text, QColor(0, 0, 128));
    DBMemo1->setPalette(memoPalette);
    DBMemo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    DBMemo1->setDataField(&registers, QStringLiteral("inf"));

    Button5 = new QPushButton(QStringLiteral("Обновить"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    connect(Button5, &QPushButton::clicked, this, &RegistersTab::readHeaderClick);

    auto *layout = new QGridLayout(this);
    layout->addWidget(DBNavigator1, 0, 0, Qt::AlignLeft);
    layout->addWidget(DBGrid2, 1, 0, 2, 1);
    layout->addWidget(DBMemo1, 1, 1);
    layout->addWidget(Button5, 2, 1, Qt::AlignHCenter);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
}

void RegistersTab::setChoosingEnabled(bool enabled)
{
    DBGrid2->setEnabled(enabled);
    DBNavigator1->setEnabled(enabled);
}

void RegistersTab::postPendingRow()
{
    m_registers.checkBrowseMode();
}

void RegistersTab::readHeaderClick()
{
    readRegisterHeader(m_context, m_activeRegister(), [this](const QString &inf) {
        m_registers.edit();
        m_registers.setValue(QStringLiteral("inf"), inf);
        m_registers.post();
    });
}

/*
 * Builds the register tab, with the navigator, grid and memo all bound to the same
 * RegisterListModel, so moving the current row in the grid or the navigator changes which
 * register's inf field the memo shows. "Обновить" takes the active register when clicked, reads
 * its header inside a command started on the Worker, and posts the result back through the Worker
 * to write and save the model's inf field. The window calls setChoosingEnabled and
 * setCommandRunning around its commands, so neither the register nor the button can change while a
 * read is running.
 */
#include "app/tabs/RegistersTab.h"

#include "app/models/RegisterListModel.h"
#include "app/widgets/RecordGridView.h"
#include "app/widgets/RecordMemo.h"
#include "app/widgets/RecordNavigator.h"
#include "app/widgets/RegisterFieldValidator.h"
#include "core/Worker.h"
#include "register/RegisterHeader.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTextOption>

RegistersTab::RegistersTab(CommandContext context, RegisterListModel &registers,
                           std::function<RegisterTarget()> activeRegister, Worker &commands, QWidget *parent)
    : QWidget(parent), m_context(context), m_registers(registers), m_activeRegister(std::move(activeRegister)),
      m_commands(commands)
{
    setObjectName(QStringLiteral("RegistersTab"));
    DBNavigator1 = new RecordNavigator(context.prompts, this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator and the grid share one model, so both act on the same current row, which is
    // the active register.
    DBNavigator1->setRecordModel(&registers);

    DBGrid2 = new RecordGridView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(16);
    DBGrid2->setFont(gridFont);
    DBGrid2->setRecordModel(&registers);
    // Serial and Address cells are checked by their own validators, which the tab owns; other
    // columns edit without one.
    DBGrid2->setColumnValidator(RegisterListModel::Serial,
                                new RegisterFieldValidator(RegisterFieldValidator::Serial, this));
    DBGrid2->setColumnValidator(RegisterListModel::Address,
                                new RegisterFieldValidator(RegisterFieldValidator::Address, this));
    DBGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    DBMemo1 = new RecordMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFrameShape(QFrame::NoFrame);
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(19);
    DBMemo1->setFont(memoFont);
    QPalette memoPalette = DBMemo1->palette();
    memoPalette.setColor(QPalette::Text, QColor(0, 0, 128));
    DBMemo1->setPalette(memoPalette);
    DBMemo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The memo shows and edits the model's inf field of the current row, the same field
    // readHeaderClick fills.
    DBMemo1->setField(&registers, QStringLiteral("inf"));

    Button5 = new QPushButton(QStringLiteral("Обновить"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    connect(Button5, &QPushButton::clicked, this, &RegistersTab::readHeaderClick);

    // The grid spans rows 1 and 2 of the left column, while the memo and the button stack in the
    // right column; equal stretch splits the width in half.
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

void RegistersTab::setCommandRunning(bool running)
{
    Button5->setEnabled(!running);
}

void RegistersTab::readHeaderClick()
{
    // The target is fixed at click time, so the command talks to the register that was active
    // then.
    const RegisterTarget target = m_activeRegister();
    m_commands.start([this, target](CommandContext &context) {
        const QString inf = readRegisterHeader(context, target);
        // The model is written only in the posted closure, never inside the command itself; edit,
        // setValue and post run in that order so the value is saved as a finished row.
        m_commands.post([this, inf] {
            m_registers.edit();
            m_registers.setValue(QStringLiteral("inf"), inf);
            m_registers.post();
        });
    });
}

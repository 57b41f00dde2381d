#pragma once

#include "core/CommandContext.h"
#include "register/RegisterTarget.h"

#include <QWidget>
#include <functional>

class QPushButton;
class RecordGridView;
class RecordMemo;
class RecordNavigator;
class RegisterListModel;
class Worker;

// The tab "Регистрация PPO": the register list with its navigator, and the
// active register's header lines with "Обновить", which reads them from the
// register.
class RegistersTab : public QWidget
{
    Q_OBJECT
public:
    // `registers` is the register list, its current row the active register;
    // `activeRegister` gives that register as the commands talk to it, and
    // `commands` runs them off the window's thread.
    RegistersTab(CommandContext context, RegisterListModel &registers, std::function<RegisterTarget()> activeRegister,
                 Worker &commands, QWidget *parent = nullptr);

    // While a command keeps to its register, the grid and the navigator choose
    // no other.
    void setChoosingEnabled(bool enabled);
    // A register command of the window runs: "Обновить" waits.
    void setCommandRunning(bool running);

public Q_SLOTS:
    // Leaving the tab or closing the program posts the row being edited.
    void postPendingRow();

private:
    // "Обновить": the header lines land in the active register's inf field and
    // are saved at once: they are what the register holds, not an edit of the
    // user's. The register cannot be changed while they are read.
    void readHeaderClick();

    CommandContext m_context;
    RegisterListModel &m_registers;
    std::function<RegisterTarget()> m_activeRegister;
    Worker &m_commands;

    RecordGridView *DBGrid2;
    RecordNavigator *DBNavigator1;
    RecordMemo *DBMemo1;
    QPushButton *Button5;
};

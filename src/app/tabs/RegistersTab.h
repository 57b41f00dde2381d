#pragma once

#include "core/Session.h"
#include "register/RegisterTarget.h"

#include <QWidget>
#include <functional>

class QPushButton;
class RecordGridView;
class RecordMemo;
class RecordNavigator;
class RegisterListModel;

// The tab "Регистрация PPO": the register list with its navigator, and the
// active register's header lines with "Обновить", which reads them from the
// register.
class RegistersTab : public QWidget
{
    Q_OBJECT
public:
    // `registers` is the register list, its current row the active register;
    // `activeRegister` gives that register as the commands talk to it.
    RegistersTab(CommandContext context, RegisterListModel &registers, std::function<RegisterTarget()> activeRegister,
                 QWidget *parent = nullptr);

    // While a journal download keeps to its register, the grid and the
    // navigator choose no other.
    void setChoosingEnabled(bool enabled);

public Q_SLOTS:
    // Leaving the tab or closing the program posts the row being edited.
    void postPendingRow();

private:
    // "Обновить": the header lines land in the active register's inf field and
    // are saved at once: they are what the register holds, not an edit of the user's.
    void readHeaderClick();

    CommandContext m_context;
    RegisterListModel &m_registers;
    std::function<RegisterTarget()> m_activeRegister;

    RecordGridView *DBGrid2;
    RecordNavigator *DBNavigator1;
    RecordMemo *DBMemo1;
    QPushButton *Button5;
};

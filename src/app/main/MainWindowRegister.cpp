// MainWindow's handlers of the register commands; the commands themselves live in
// register/.
#include "app/main/MainWindow.h"

#include "register/PcRegistration.h"
#include "register/RegisterCheck.h"

#include <QLabel>

void MainWindow::checkRegisterClick()
{
    QPalette palette = Label3->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    Label3->setPalette(palette);
    CommandContext c = context();
    checkRegister(c, activeRegister());
}

void MainWindow::registerComputerClick()
{
    CommandContext c = context();
    registerComputer(c, activeRegister());
}

void MainWindow::cancelRegistrationClick()
{
    CommandContext c = context();
    cancelComputerRegistration(c, activeRegister());
}

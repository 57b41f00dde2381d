// MainWindow's handlers of the register commands; the commands themselves live in
// register/.
#include "app/main/MainWindow.h"

#include "core/Worker.h"
#include "register/PcRegistration.h"
#include "register/RegisterCheck.h"

#include <QLabel>

void MainWindow::checkRegisterClick()
{
    // Label3's text turns black again before each check, and the panel listener captured below
    // lets the check report to the top panel.
    QPalette palette = Label3->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    Label3->setPalette(palette);
    // The target is copied into the command here, on the window's thread, so the worker keeps
    // talking to the register active at the click even if another is chosen meanwhile.
    const RegisterTarget target = activeRegister();
    m_commands->start(
        [target, listener = panelListener()](CommandContext &context) { checkRegister(context, target, listener); });
}

void MainWindow::registerComputerClick()
{
    const RegisterTarget target = activeRegister();
    m_commands->start([target](CommandContext &context) { registerComputer(context, target); });
}

void MainWindow::cancelRegistrationClick()
{
    const RegisterTarget target = activeRegister();
    m_commands->start([target](CommandContext &context) { cancelComputerRegistration(context, target); });
}

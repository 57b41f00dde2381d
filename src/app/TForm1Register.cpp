// TForm1's handlers of the register commands; the commands themselves live in
// register/.
#include "app/TForm1.h"

#include "register/PcRegistration.h"
#include "register/RegisterCheck.h"

#include <QLabel>

void TForm1::checkRegisterClick()
{
    QPalette palette = Label3->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    Label3->setPalette(palette);
    CommandContext c = context();
    checkRegister(c, activeRegister());
}

void TForm1::N15Click()
{
    CommandContext c = context();
    registerComputer(c, activeRegister());
}

void TForm1::N16Click()
{
    CommandContext c = context();
    cancelComputerRegistration(c, activeRegister());
}

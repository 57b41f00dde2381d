// TForm1's handlers of the register commands; the commands themselves live in
// register/.
#include "app/TForm1.h"

#include "core/AppError.h"
#include "register/PcRegistration.h"
#include "register/RegisterCheck.h"
#include "register/RegisterHeader.h"

#include <QLabel>

namespace
{
RegisterTarget targetOf(const std::function<RegisterTarget()> &activeRegister)
{
    if (!activeRegister)
        throw AppError(QStringLiteral("Нет активного РРО"));
    return activeRegister();
}
} // namespace

void TForm1::checkRegisterClick()
{
    QPalette palette = Label3->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    Label3->setPalette(palette);
    CommandContext c = context();
    checkRegister(c, targetOf(activeRegister));
}

void TForm1::N15Click()
{
    CommandContext c = context();
    registerComputer(c, targetOf(activeRegister));
}

void TForm1::N16Click()
{
    CommandContext c = context();
    cancelComputerRegistration(c, targetOf(activeRegister));
}

void TForm1::Button5Click()
{
    if (!putActiveRegisterInf)
        throw AppError(QStringLiteral("Нет активного РРО"));
    CommandContext c = context();
    readRegisterHeader(c, targetOf(activeRegister), putActiveRegisterInf);
}

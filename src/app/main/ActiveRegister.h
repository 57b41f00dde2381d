#pragma once

#include "register/RegisterTarget.h"

#include <QList>

class TForm2;

// The register list as the window shows it: the register the lookup box and the
// list's current row hold, and every row of the list in its order.
namespace ActiveRegister {

RegisterTarget current(const TForm2 &data);
QList<RegisterTarget> listed(const TForm2 &data);

} // namespace ActiveRegister

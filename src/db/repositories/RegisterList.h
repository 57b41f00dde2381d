#pragma once

#include "db/repositories/RegisterRepository.h"

#include <QString>
#include <optional>

struct CommandContext;

// Keeping the register list (tb_zn) without the grid: the command line adds,
// removes and picks registers through these. A refusal is shown captioned "Ошибка".
namespace RegisterList
{

// Adds a register; refused when the serial number is empty, holds a control
// character or is already listed, and when the address is anything but
// host[:port] (a name, an IPv4 address or a bracketed IPv6 one; port 1-65535).
bool add(RegisterRepository &registers, CommandContext &context, const QString &zn, const QString &ip,
         const QString &pass);
// Removes the register with this serial number; refused when there is none.
bool remove(RegisterRepository &registers, CommandContext &context, const QString &zn);
// The row of the register with this serial number; refused when there is none.
std::optional<RegisterRow> listed(RegisterRepository &registers, CommandContext &context, const QString &zn);

} // namespace RegisterList

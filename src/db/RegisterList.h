#pragma once

#include <QString>

class TForm2;
struct CommandContext;

// Keeping the register list (tb_zn) without the grid: the command line adds and
// removes registers through these. A refusal is shown captioned "Ошибка".
namespace RegisterList
{

// Adds a register; refused when the serial number is empty or already listed.
bool add(TForm2 &data, CommandContext &context, const QString &zn, const QString &ip, const QString &pass);
// Removes the register with this serial number; refused when there is none.
bool remove(TForm2 &data, CommandContext &context, const QString &zn);
// Makes the register with this serial number the active one (the current row
// of qry_zn); refused when there is none.
bool choose(TForm2 &data, CommandContext &context, const QString &zn);

} // namespace RegisterList

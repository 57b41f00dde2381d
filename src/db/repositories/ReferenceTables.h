#pragma once

#include <QString>

struct CommandContext;
class TForm2;

// The commands of the tab "Код УКТ ВЭД" over the abbreviation table tb_k and
// the code table tb_kf.
namespace ReferenceTables
{

// "Удалить": logs the focused cell's text and deletes the current record of
// qry_f (by its key), then re-opens qry_f and qry_k so that the grid sees the
// change.
void deleteAbbreviation(CommandContext &context, TForm2 &form2, const QString &focusedText);

// Rebuilds the UKT ZED pick lists from every row of qry_kf.
void reloadCodeLists(TForm2 &form2);

} // namespace ReferenceTables

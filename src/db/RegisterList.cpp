/*
 * Adds, removes and chooses registers through TForm2's data set qry_zn: each function first looks
 * the serial number up in it. A refusal shows a message through the context's prompts and returns
 * false, and the data set is left untouched. The edits go straight to the data set, and choose
 * hands the found number to setActiveRegister.
 */
#include "db/RegisterList.h"

#include "core/Session.h"
#include "db/TForm2.h"

namespace RegisterList
{

namespace
{
const QString ErrorCaption = QStringLiteral("Ошибка");
}

bool add(TForm2 &data, CommandContext &context, const QString &zn, const QString &ip, const QString &pass)
{
    DataSet &registers = *data.qry_zn;
    // A number of nothing but spaces counts as empty, but a number that is accepted is stored
    // exactly as given, without trimming.
    if (zn.trimmed().isEmpty()) {
        context.prompts.message(ErrorCaption, QStringLiteral("Не указан заводской номер РРО"));
        return false;
    }
    if (registers.locate(QStringLiteral("zn"), zn)) {
        context.prompts.message(ErrorCaption, QStringLiteral("РРО %1 уже есть в списке").arg(zn));
        return false;
    }
    registers.insert();
    registers.setValue(QStringLiteral("zn"), zn);
    registers.setValue(QStringLiteral("ip"), ip);
    registers.setValue(QStringLiteral("pass"), pass);
    registers.post();
    return true;
}

bool remove(TForm2 &data, CommandContext &context, const QString &zn)
{
    DataSet &registers = *data.qry_zn;
    if (!registers.locate(QStringLiteral("zn"), zn)) {
        context.prompts.message(ErrorCaption, QStringLiteral("РРО %1 нет в списке").arg(zn));
        return false;
    }
    // The locate above made the found row current, so deleteCurrent removes that register and no
    // other.
    registers.deleteCurrent();
    return true;
}

bool choose(TForm2 &data, CommandContext &context, const QString &zn)
{
    if (!data.qry_zn->locate(QStringLiteral("zn"), zn)) {
        context.prompts.message(ErrorCaption, QStringLiteral("РРО %1 нет в списке").arg(zn));
        return false;
    }
    data.setActiveRegister(zn);
    return true;
}

} // namespace RegisterList

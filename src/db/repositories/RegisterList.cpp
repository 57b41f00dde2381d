#include "db/repositories/RegisterList.h"

#include "core/Session.h"

namespace RegisterList
{

namespace
{
const QString ErrorCaption = QStringLiteral("Ошибка");
}

bool add(RegisterRepository &registers, CommandContext &context, const QString &zn, const QString &ip,
         const QString &pass)
{
    if (zn.trimmed().isEmpty()) {
        context.prompts.message(ErrorCaption, QStringLiteral("Не указан заводской номер РРО"));
        return false;
    }
    if (registers.find(zn)) {
        context.prompts.message(ErrorCaption, QStringLiteral("РРО %1 уже есть в списке").arg(zn));
        return false;
    }
    registers.add({0, zn, ip, pass, QString()});
    return true;
}

bool remove(RegisterRepository &registers, CommandContext &context, const QString &zn)
{
    const std::optional<RegisterRow> row = listed(registers, context, zn);
    if (!row)
        return false;
    registers.remove(row->id);
    return true;
}

std::optional<RegisterRow> listed(RegisterRepository &registers, CommandContext &context, const QString &zn)
{
    std::optional<RegisterRow> row = registers.find(zn);
    if (!row)
        context.prompts.message(ErrorCaption, QStringLiteral("РРО %1 нет в списке").arg(zn));
    return row;
}

} // namespace RegisterList

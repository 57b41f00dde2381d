/*
 * Checks register-list commands before they reach RegisterRepository, and reports each refusal
 * once through the context's prompts under the caption Ошибка. A refusal returns false or an empty
 * optional. add() checks in order: empty serial, control characters, address form, then an
 * existing row. Only when all four pass does it insert a row with id 0 and a null inf. remove()
 * and listed() share one lookup, so a missing serial gets the same message in both.
 */
#include "db/repositories/RegisterList.h"

#include "core/CommandContext.h"
#include "core/RegisterFields.h"
#include "core/UserPrompts.h"

#include <algorithm>

namespace RegisterList
{

namespace
{
const QString ErrorCaption = QStringLiteral("Ошибка");

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// What was typed, shown without the characters that would act on a terminal.
QString shown(QString text)
{
    // Each Other_Control character is replaced in place with '?', so the text keeps its length and
    // every other character.
    std::replace_if(text.begin(), text.end(), isControl, QChar(u'?'));
    return text;
}
} // namespace

bool add(RegisterRepository &registers, CommandContext &context, const QString &zn, const QString &ip,
         const QString &pass)
{
    if (zn.trimmed().isEmpty()) {
        context.prompts.message(ErrorCaption, QStringLiteral("Не указан заводской номер РРО"));
        return false;
    }
    if (!RegisterFields::isValidSerial(zn)) {
        context.prompts.message(ErrorCaption, QStringLiteral("В заводском номере РРО есть управляющие символы"));
        return false;
    }
    if (!RegisterFields::isValidAddress(ip)) {
        context.prompts.message(ErrorCaption, QStringLiteral("Адрес РРО «%1» не годится: нужен IP-адрес или имя, "
                                                             "можно с портом (192.168.0.50:8080)")
                                                  .arg(shown(ip)));
        return false;
    }
    if (registers.find(zn)) {
        // zn is shown as typed here because isValidSerial has already refused control characters.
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

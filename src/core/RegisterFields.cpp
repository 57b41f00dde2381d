/*
 * Checks register fields. A finished address must fully match one pattern, while an address being
 * typed matches a looser prefix pattern. A serial is checked one character at a time.
 */
#include "core/RegisterFields.h"

#include <QRegularExpression>

namespace RegisterFields
{

bool isValidAddress(const QString &address)
{
    static const QRegularExpression form(
        QStringLiteral("\\A(?:\\[[0-9A-Fa-f:.]+\\]"                        // [IPv6]
                       "|[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"         // a name or IPv4 ...
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*)" // ... label by label
                       "(?::([0-9]{1,5}))?\\z"));                          // :port
    const QRegularExpressionMatch match = form.match(address);
    // The length limit of 255 characters includes the port.
    if (!match.hasMatch() || address.size() > 255)
        return false;
    const QString port = match.captured(1);
    // The pattern allows any five digits, so "host:70000" and "host:0" pass it and are refused
    // here.
    return port.isEmpty() || (port.toInt() >= 1 && port.toInt() <= 65535);
}

bool canBecomeAddress(const QString &typed)
{
    // The characters of an address in an order that may still be completed.
    static const QRegularExpression start(
        QStringLiteral("\\A(?:\\[[0-9A-Fa-f:.]*\\]?|[A-Za-z0-9.-]*)(?::[0-9]{0,5})?\\z"));
    return start.match(typed).hasMatch();
}

bool isValidSerial(const QString &serial)
{
    for (const QChar c : serial)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return false;
    return true;
}

} // namespace RegisterFields

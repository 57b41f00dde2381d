/*
 * Runs the two registration commands, which differ only in the path of their first request:
 * runRegistration sends that request, then reads the permitted-address list on a fresh client,
 * readPermittedAddresses checks the list entry by entry, and addressesText turns it into the
 * message shown.
 */
#include "register/PcRegistration.h"

#include "core/ActivityLog.h"
#include "core/Json.h"
#include "core/UserPrompts.h"
#include "register/AnswerText.h"
#include "register/RegisterLink.h"

#include <algorithm>

namespace
{
// A register keeps a handful of addresses; a list beyond these bounds is no
// list of its own.
constexpr qsizetype MaxAddresses = 1000;
constexpr qsizetype MaxAddressLength = 64;
// The message box shows this many, then how many more there are.
constexpr qsizetype ShownAddresses = 50;

// Example: 73 addresses give the heading, 50 address lines and "… и ещё 23".
QString addressesText(const QStringList &addresses)
{
    if (addresses.isEmpty())
        return QStringLiteral("Разрешённых адресов в РРО нет");
    QString text = QStringLiteral("Разрешённые адреса РРО:");
    for (const QString &address : addresses.first(std::min(addresses.size(), ShownAddresses)))
        text += QLatin1Char('\n') + address;
    if (addresses.size() > ShownAddresses)
        text += QStringLiteral("\n… и ещё %1").arg(addresses.size() - ShownAddresses);
    return text;
}

void runRegistration(CommandContext &context, const RegisterTarget &target, const QString &path)
{
    auto client = httpsetup(context, target);
    context.log.append(QStringLiteral("проверка связи с рро"));
    // The first answer is decoded but not kept: only the exchange's success decides whether the
    // list is asked for.
    if (!guardedExchange(context, [&] {
            context.log.append(QStringLiteral("Get запрос ") + path + u' ');
            DecodeAnswerText(client->RegisterGet(path));
        }))
        return;

    // A fresh client for the second request, as checkRegister does between its two.
    client = httpsetup(context, target);
    const QString whiteIpPath = QStringLiteral("/cgi/tbl/whiteIP");
    context.log.append(QStringLiteral("Get запрос ") + whiteIpPath + u' ');
    // Not guarded: a RegisterError here leaves this function for the caller.
    const QString answer = DecodeAnswerText(client->RegisterGet(whiteIpPath));
    context.log.append(answer);
    QStringList addresses;
    QString error;
    // An unreadable list is shown as an error message, not thrown.
    if (readPermittedAddresses(answer, &addresses, &error))
        context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), addressesText(addresses));
    else
        context.prompts.message(QStringLiteral("Ошибка"),
                                QStringLiteral("Список разрешённых адресов РРО не прочитан\n") + whiteIpPath +
                                    QStringLiteral(": ") + error);
}
} // namespace

void registerComputer(CommandContext &context, const RegisterTarget &target)
{
    runRegistration(context, target, QStringLiteral("/cgi/proc/register"));
}

void cancelComputerRegistration(CommandContext &context, const RegisterTarget &target)
{
    runRegistration(context, target, QStringLiteral("/cgi/proc/register?clear"));
}

bool readPermittedAddresses(const QString &answer, QStringList *addresses, QString *error)
{
    // Both outputs are cleared first, so a false return never carries addresses from an earlier
    // call.
    addresses->clear();
    error->clear();
    const JsonValue list = JsonValue::parse(answer, error);
    // An error text already set by the parse is kept; only otherwise is the generic one used.
    if (!list.isArray()) {
        if (error->isEmpty())
            *error = QStringLiteral("ожидался массив JSON");
        return false;
    }
    // Checked before any entry is read: more than 1000 entries are refused as a whole.
    if (list.size() > MaxAddresses) {
        *error = QStringLiteral("адресов в ответе %1, больше %2").arg(list.size()).arg(MaxAddresses);
        return false;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const JsonValue ip = list.at(i)[QStringLiteral("IP")];
        const QString address = ip.value();
        const bool printable = std::all_of(address.begin(), address.end(), [](QChar c) { return c.isPrint(); });
        // Each entry needs a string IP of 1 to 64 printable characters; the message counts from 1,
        // so a bad third entry gives "запись 3", and the list is emptied.
        if (!ip.isString() || address.isEmpty() || address.size() > MaxAddressLength || !printable) {
            *error = QStringLiteral("запись %1 не содержит адреса \"IP\"").arg(i + 1);
            addresses->clear();
            return false;
        }
        addresses->append(address);
    }
    return true;
}

#include "register/PcRegistration.h"

#include "core/ActivityLog.h"
#include "core/UserPrompts.h"
#include "register/AnswerText.h"
#include "register/RegisterLink.h"

namespace
{
void runRegistration(CommandContext &context, const RegisterTarget &target, const QString &path)
{
    auto client = httpsetup(context, target);
    context.log.append(QStringLiteral("проверка связи с рро"));
    if (!guardedExchange(context, [&] {
            context.log.append(QStringLiteral("Get запрос ") + path + u' ');
            DecodeAnswerText(client->RegisterGet(path));
        }))
        return;

    client = httpsetup(context, target);
    const QString whiteIpPath = QStringLiteral("/cgi/tbl/whiteIP");
    context.log.append(QStringLiteral("Get запрос ") + whiteIpPath + u' ');
    const QString addresses = DecodeAnswerText(client->RegisterGet(whiteIpPath));
    context.log.append(addresses);
    context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), addresses);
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

/*
 * Empties the register's goods table with one write after an optional serial-number check, logs
 * the answer and tells the user it finished.
 */
#include "register/ClearGoodsTable.h"

#include "core/ActivityLog.h"
#include "core/UserPrompts.h"
#include "register/RegisterCheck.h"
#include "register/RegisterLink.h"

void clearGoodsTable(CommandContext &context, const RegisterTarget &target)
{
    // With an empty zn the check would pass anyway, so skipping it spares its two requests.
    if (!target.zn.isEmpty() && !answersAsListed(context, target))
        return;
    auto client = httpsetup(context, target);
    IdHTTP1Authorization(*client, context, target);
    QString answer;
    // False means the exchange failed and was already reported; nothing more is shown.
    if (!guardedExchange(context, [&] {
            answer = client->RegisterWrite(QStringLiteral("/cgi/tbl/PLU"), QByteArrayLiteral("[]"),
                                           QStringLiteral(" PUT"), QStringLiteral("application/x-www-form-urlencoded"));
        }))
        return;
    context.log.append(answer);
    context.log.append(QStringLiteral("ответ РРО:"));
    context.log.append(answer);
    context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), QStringLiteral("завершено"));
}

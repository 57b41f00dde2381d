#include "register/RegisterLink.h"

#include "core/WaitWithoutInput.h"
#include "register/RegisterError.h"

#include <QThread>

std::unique_ptr<RegisterClient> httpsetup(CommandContext &context, const RegisterTarget &target)
{
    context.session.BaseUrl = QStringLiteral("http://") + target.ip;
    auto client = std::make_unique<RegisterClient>(context.session.BaseUrl);
    context.log.append(QStringLiteral("проверка связи с рро"));
    client->setCredentials(QStringLiteral("1"), target.pass);
    client->setSerial(target.zn);
    context.log.append(context.session.BaseUrl + QStringLiteral("___") + target.ip);
    return client;
}

void IdHTTP1Authorization(RegisterClient &client, CommandContext &context, const RegisterTarget &target)
{
    client.setCredentials({}, {});
    const QString password = target.pass;
    ActivityLog &log = context.log;
    client.setChallengeHandler([password, &log](RegisterClient &c, const QString &scheme) {
        c.setCredentials(QStringLiteral("1"), password);
        if (scheme == QLatin1String("Digest")) {
            log.append(QStringLiteral("Аутентификация Digest"));
            waitWithoutInput([] { QThread::msleep(500); });
        }
    });
}

void reportLinkFailure(CommandContext &context, const RegisterError &error)
{
    context.log.append(error.kind() == RegisterError::NoLink ? QStringLiteral("Нет связи с РРО")
                                                             : RegisterError::heading(error.kind()));
    context.prompts.message(QStringLiteral("Ошибка"), error.text());
}

bool guardedExchange(CommandContext &context, const std::function<void()> &exchange)
{
    try {
        exchange();
        return true;
    } catch (const RegisterError &error) {
        reportLinkFailure(context, error);
        return false;
    }
}

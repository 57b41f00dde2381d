/*
 * Builds and prepares register clients for command steps, and turns register failures into the
 * link-failure report. httpsetup makes the client and ties it to the context's cancel token.
 * IdHTTP1Authorization swaps the preset credentials for a challenge handler. guardedExchange runs
 * a step and sends any RegisterError through reportLinkFailure, so its caller only sees true or
 * false.
 */
#include "register/RegisterLink.h"

#include "core/ActivityLog.h"
#include "core/CancelToken.h"
#include "core/UserPrompts.h"
#include "register/RegisterError.h"

#include <QThread>

std::unique_ptr<RegisterClient> httpsetup(CommandContext &context, const RegisterTarget &target)
{
    const QString baseUrl = QStringLiteral("http://") + target.ip;
    auto client = std::make_unique<RegisterClient>(baseUrl);
    // When the context has no cancel token, no stop is tied to this client.
    if (context.cancel)
        client->abortOn(*context.cancel);
    context.log.append(QStringLiteral("проверка связи с рро"));
    client->setCredentials(QStringLiteral("1"), target.pass);
    client->setSerial(target.zn);
    context.log.append(baseUrl + QStringLiteral("___") + target.ip);
    return client;
}

void IdHTTP1Authorization(RegisterClient &client, CommandContext &context, const RegisterTarget &target)
{
    // The credentials are cleared here so that they are set only by the handler, when the register
    // challenges.
    client.setCredentials({}, {});
    const QString password = target.pass;
    ActivityLog &log = context.log;
    CancelToken *cancel = context.cancel;
    // The lambda copies the password and the cancel pointer but holds the log by reference, so the
    // context's log must outlive every request this client makes.
    client.setChallengeHandler([password, &log, cancel](RegisterClient &c, const QString &scheme) {
        c.setCredentials(QStringLiteral("1"), password);
        if (scheme == QLatin1String("Digest")) {
            log.append(QStringLiteral("Аутентификация Digest"));
            // A stop ends the wait, and the aborted client then refuses the request.
            if (cancel)
                cancel->sleep(std::chrono::milliseconds(500));
            else
                QThread::msleep(500);
        }
    });
}

void reportLinkFailure(CommandContext &context, const RegisterError &error)
{
    context.log.append(error.kind() == RegisterError::NoLink ? QStringLiteral("Нет связи с РРО")
                                                             : RegisterError::heading(error.kind()));
    // The user's own stop needs no message.
    if (error.kind() != RegisterError::Stopped)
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

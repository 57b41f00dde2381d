/*
 * Checks which register answers at a target's address: checkRegister asks /cgi/status and then
 * /cgi/state and pulls model, serial and message out of the state by pattern, and answersAsListed
 * compares that serial with the target's zn and tells the user why it refuses. The listener hears
 * of the start and of a read state; the log gets each request and answer.
 */
#include "register/RegisterCheck.h"

#include "core/ActivityLog.h"
#include "core/UserPrompts.h"
#include "register/AnswerText.h"
#include "register/RegisterLink.h"

#include <QRegularExpression>

namespace
{
// The last match's text: the register's answer may repeat a key.
std::optional<QString> lastMatch(const QRegularExpression &pattern, const QString &text)
{
    // Stays empty when nothing matches; each later match overwrites the one before.
    std::optional<QString> found;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext())
        found = it.next().captured(1);
    return found;
}
} // namespace

CheckResult checkRegister(CommandContext &context, const RegisterTarget &target, const CheckListener &listener)
{
    // outcome starts as LinkFailed, so each early return after a failed exchange reports exactly
    // that.
    CheckResult result;
    if (listener.checking)
        listener.checking();

    auto client = httpsetup(context, target);
    QString status;
    if (!guardedExchange(context, [&] {
            context.log.append(QStringLiteral("Get запрос /cgi/status "));
            status = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/status")));
            context.log.append(status);
        }))
        return result;
    // An empty status answer ends the check before the state is asked for.
    if (status.isEmpty()) {
        result.outcome = CheckResult::Unanswered;
        return result;
    }

    client = httpsetup(context, target); // the next request is challenged afresh
    QString state;
    if (!guardedExchange(context, [&] {
            context.log.append(QStringLiteral("Get запрос /cgi/state "));
            state = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/state")));
            context.log.append(state);
        }))
        return result;
    // The client is released before the answer is parsed.
    client.reset();

    static const auto options = QRegularExpression::DotMatchesEverythingOption;
    // Non-greedy captures stop at the first quote after the key, and values may span lines.
    // Example: {"model":"M1","serial":"S2",...} gives model M1 and serial S2.
    static const QRegularExpression message(QStringLiteral("\\{\"e\":\"(.*?)\"\\}"), options);
    static const QRegularExpression model(QStringLiteral("\"model\":\"(.*?)\""), options);
    static const QRegularExpression serialPattern(QStringLiteral("\"serial\":\"(.*?)\","), options);

    result.outcome = CheckResult::Read;
    if (const std::optional<QString> m = lastMatch(message, state))
        result.state.message = QStringLiteral("  сообщение ") + *m;
    result.state.model = lastMatch(model, state);
    result.state.serial = lastMatch(serialPattern, state);
    if (listener.read)
        listener.read(result.state);
    return result;
}

bool answersAsListed(CommandContext &context, const RegisterTarget &target, const CheckListener &listener,
                     CheckResult *result)
{
    const CheckResult check = checkRegister(context, target, listener);
    if (result)
        *result = check;
    // The link failure was already reported, so no second message is shown.
    if (check.outcome == CheckResult::LinkFailed)
        return false;
    // With no zn there is nothing to compare: even an empty answer passes.
    if (target.zn.isEmpty())
        return true;
    const QString ErrorCaption = QStringLiteral("Ошибка");
    if (!check.read()) {
        context.prompts.message(ErrorCaption, QStringLiteral("РРО по адресу %1 прислал пустой ответ").arg(target.ip));
        return false;
    }
    // Exact, case-sensitive comparison; a missing serial gives an empty string, unequal to any
    // non-empty zn.
    if (check.serial() == target.zn)
        return true;
    context.prompts.message(
        ErrorCaption,
        QStringLiteral("По адресу %1 отвечает РРО %2, а не %3")
            .arg(target.ip, check.serial().isEmpty() ? QStringLiteral("без заводского номера") : check.serial(),
                 target.zn));
    return false;
}

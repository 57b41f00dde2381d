#include "register/RegisterCheck.h"

#include "register/AnswerText.h"
#include "register/RegisterLink.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace
{
// Every match in order; the last one wins.
template <typename F> void forEachMatch(const QRegularExpression &pattern, const QString &text, F f)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext())
        f(it.next().captured(1));
}
} // namespace

bool checkRegister(CommandContext &context, const RegisterTarget &target, bool *linkFailed, QString *serial)
{
    if (linkFailed)
        *linkFailed = false;
    if (serial)
        serial->clear();
    auto guarded = [&](const std::function<void()> &exchange) {
        const bool done = guardedExchange(context, exchange);
        if (!done && linkFailed)
            *linkFailed = true;
        return done;
    };
    Session &session = context.session;
    session.setTopPanel(session.modelText, QStringLiteral("PPO"), session.statusText);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    auto client = httpsetup(context, target);
    QString status;
    if (!guarded([&] {
            context.log.append(QStringLiteral("Get запрос /cgi/status "));
            status = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/status")));
            context.log.append(status);
        }))
        return false;
    if (status.isEmpty())
        return false;

    client = httpsetup(context, target); // the next request is challenged afresh
    QString state;
    if (!guarded([&] {
            context.log.append(QStringLiteral("Get запрос /cgi/state "));
            state = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/state")));
            context.log.append(state);
        }))
        return false;
    client.reset();

    static const auto options = QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression message(QStringLiteral("\\{\"e\":\"(.*?)\"\\}"), options);
    static const QRegularExpression model(QStringLiteral("\"model\":\"(.*?)\""), options);
    static const QRegularExpression serialPattern(QStringLiteral("\"serial\":\"(.*?)\","), options);

    QString statusText;
    forEachMatch(message, state, [&](const QString &m) { statusText = QStringLiteral("  сообщение ") + m; });
    QString modelText = session.modelText;
    forEachMatch(model, state, [&](const QString &m) { modelText = m; });
    QString serialText = session.serialText;
    forEachMatch(serialPattern, state, [&](const QString &m) {
        serialText = m;
        session.RegisterSerial = m;
        if (serial)
            *serial = m;
    });
    session.setTopPanel(modelText, serialText, statusText);
    return true;
}

bool answersAsListed(CommandContext &context, const RegisterTarget &target, bool *linkFailed)
{
    bool failed = false;
    QString found;
    const bool checked = checkRegister(context, target, &failed, &found);
    if (linkFailed)
        *linkFailed = failed;
    if (failed)
        return false;
    if (target.zn.isEmpty())
        return true;
    const QString ErrorCaption = QStringLiteral("Ошибка");
    if (!checked) {
        context.prompts.message(ErrorCaption, QStringLiteral("РРО по адресу %1 прислал пустой ответ").arg(target.ip));
        return false;
    }
    if (found == target.zn)
        return true;
    context.prompts.message(
        ErrorCaption,
        QStringLiteral("По адресу %1 отвечает РРО %2, а не %3")
            .arg(target.ip, found.isEmpty() ? QStringLiteral("без заводского номера") : found, target.zn));
    return false;
}

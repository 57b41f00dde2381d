/*
 * Checks a server URL and takes it apart with libpq's own connection-string parser. It keeps every
 * setting found for the connection, and the user, password, host, port and database for messages.
 * parse refuses a URL without a user, host or database, or with a port outside 1 to 65535, in a
 * message that never repeats the URL. shown rebuilds the URL without the password.
 */
#include "db/ServerUrl.h"

#include "core/AppError.h"

#include <libpq-fe.h>

#include <memory>

namespace
{
const QString Form = QStringLiteral("postgresql://ПОЛЬЗОВАТЕЛЬ[:ПАРОЛЬ]@СЕРВЕР[:ПОРТ]/БАЗА");

[[noreturn]] void refuse(const QString &why)
{
    // The text given is never quoted: it may hold the password.
    throw AppError(QStringLiteral("Адрес сервера базы данных не подходит: %1\nНужен адрес вида %2").arg(why, Form));
}
} // namespace

bool ServerUrl::isServerUrl(const QString &text)
{
    // The two schemes libpq accepts for a URL.
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

ServerUrl ServerUrl::parse(const QString &text)
{
    if (!isServerUrl(text))
        refuse(QStringLiteral("он должен начинаться с postgresql://"));
    char *error = nullptr;
    // libpq parses the URL, including percent escapes and query options, into a list ended by a
    // null keyword. The unique_ptr frees it on every path, including the throw in refuse.
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(text.toUtf8().constData(), &error), &PQconninfoFree);
    if (!options) {
        // libpq's text may quote a part of the URL, the password included.
        PQfreemem(error);
        refuse(QStringLiteral("он не разбирается"));
    }
    ServerUrl url;
    for (const PQconninfoOption *option = options.get(); option->keyword; ++option) {
        // Options the URL does not set have a null value and are skipped, so m_settings holds only
        // the given ones.
        if (!option->val)
            continue;
        const QByteArray keyword(option->keyword);
        const QByteArray value(option->val);
        url.m_settings.append({keyword, value});
        const QString text = QString::fromUtf8(value);
        if (keyword == "user")
            url.m_user = text;
        else if (keyword == "password")
            url.m_password = text;
        else if (keyword == "host")
            url.m_host = text;
        else if (keyword == "port")
            url.m_port = text;
        else if (keyword == "dbname")
            url.m_databaseName = text;
    }
    // Several hosts without ports read as the port ",".
    if (url.m_port.count(QLatin1Char(',')) == url.m_port.size())
        url.m_port.clear();
    if (url.m_user.isEmpty())
        refuse(QStringLiteral("не указан пользователь"));
    if (url.m_host.isEmpty())
        refuse(QStringLiteral("не указан сервер"));
    if (url.m_databaseName.isEmpty())
        refuse(QStringLiteral("не указана база данных"));
    // Every port of a multi-host list is checked ("5432,6543"). Empty entries are skipped, so a
    // host without a port passes.
    for (const QString &port : url.m_port.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int value = port.toInt(&number);
        if (!number || value < 1 || value > 65535)
            refuse(QStringLiteral("порт должен быть числом от 1 до 65535"));
    }
    return url;
}

QString ServerUrl::shown() const
{
    // The password is left out, so this text can go into messages such as the unreachable error.
    QString text = QStringLiteral("postgresql://") + m_user + QLatin1Char('@') + m_host;
    if (!m_port.isEmpty())
        text += QLatin1Char(':') + m_port;
    return text + QLatin1Char('/') + m_databaseName;
}

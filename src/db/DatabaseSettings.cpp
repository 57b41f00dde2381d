/*
 * Reads which server a run should use. serverUrl looks up the url key of the [database] section in
 * the ini beside the database file, and chosenServer takes a server URL given as the option,
 * falling back to that setting only when the option is empty.
 */
#include "db/DatabaseSettings.h"

#include "core/AppError.h"
#include "db/BackupSettings.h"

#include <QDir>
#include <QSettings>

std::optional<ServerUrl> DatabaseSettings::serverUrl(const QString &databaseFile)
{
    // The file is the user's: it is only read.
    const QString file = BackupSettings::settingsFile(databaseFile);
    const QSettings settings(file, QSettings::IniFormat);
    const QString key = QStringLiteral("database/url");
    if (!settings.contains(key))
        return std::nullopt;
    // An ini value with commas (several hosts) reads as a list.
    const QString text = settings.value(key).toStringList().join(QLatin1Char(',')).trimmed();
    try {
        return ServerUrl::parse(text);
    } catch (const AppError &error) {
        // The message names the ini file and the parser's reason but never the value that was
        // read.
        throw AppError(QStringLiteral("Настройка url раздела [database] в файле %1: %2")
                           .arg(QDir::toNativeSeparators(file), error.text()));
    }
}

std::optional<ServerUrl> DatabaseSettings::chosenServer(const QString &dbOption, const QString &defaultDatabaseFile)
{
    if (dbOption.isEmpty())
        return serverUrl(defaultDatabaseFile);
    if (ServerUrl::isServerUrl(dbOption))
        return ServerUrl::parse(dbOption);
    // A non-empty option that is no server URL names a database file, so there is no server.
    return std::nullopt;
}

#include "db/BackupSettings.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace
{
const QString PasswordKey = QStringLiteral("archive/password");
}

QString BackupSettings::settingsFile(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absoluteDir().filePath(QStringLiteral("orneta.ini"));
}

bool BackupSettings::isValidPassword(const QString &password)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    return fourDigits.match(password).hasMatch();
}

QString BackupSettings::archivePassword(const QString &databaseFile)
{
    QSettings settings(settingsFile(databaseFile), QSettings::IniFormat);
    if (!settings.contains(PasswordKey)) {
        // Best effort: the folder may not exist yet or be read-only; the default still applies.
        settings.setValue(PasswordKey, QString::fromLatin1(DefaultPassword));
        settings.sync();
        return QString::fromLatin1(DefaultPassword);
    }
    const QString password = settings.value(PasswordKey).toString();
    if (!isValidPassword(password))
        throw AppError(QStringLiteral("Пароль архива в файле %1 должен состоять из четырёх цифр")
                           .arg(QDir::toNativeSeparators(settingsFile(databaseFile))));
    return password;
}

void BackupSettings::setArchivePassword(const QString &databaseFile, const QString &password)
{
    if (!isValidPassword(password))
        throw AppError(QStringLiteral("Пароль архива должен состоять из четырёх цифр"));
    QSettings settings(settingsFile(databaseFile), QSettings::IniFormat);
    settings.setValue(PasswordKey, password);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("Не удалось записать файл настроек %1")
                           .arg(QDir::toNativeSeparators(settingsFile(databaseFile))));
}

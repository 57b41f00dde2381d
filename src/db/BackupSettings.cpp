#include "db/BackupSettings.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace
{
const QString PasswordKey = QStringLiteral("archive/password");
const QString KeepDaysKey = QStringLiteral("archive/keep_days");
// Every key the program reads from the file; any other one is a misspelling.
const QStringList KnownKeys{PasswordKey, KeepDaysKey, QStringLiteral("reports/pageLimit"),
                            QStringLiteral("database/url")};

// The file a first start writes, so that the setting can be found and changed.
QByteArray firstContent()
{
    return QByteArrayLiteral("; Пароль архивов базы данных: четыре цифры. Архив восстанавливается\n"
                             "; только с тем паролем, с которым он записан.\n"
                             "[archive]\n"
                             "password=") +
           BackupSettings::DefaultPassword + '\n';
}
} // namespace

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
    const QString file = settingsFile(databaseFile);
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo::exists(file)) {
        // Best effort: the folder may not exist yet or be read-only; the default
        // still applies. A file that appeared meanwhile is left as it is.
        QFile created(file);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            created.write(firstContent());
        return QString::fromLatin1(DefaultPassword);
    }
    // The user's own file is only read, never written: its comments stay.
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("Файл настроек %1 не читается").arg(shown));
    // A misspelt or wrongly cased key would silently leave the default password.
    for (const QString &key : settings.allKeys())
        if (!KnownKeys.contains(key))
            throw AppError(QStringLiteral("В файле настроек %1 неизвестная настройка «%2»: пароль архива задаётся "
                                          "строкой password=NNNN в разделе [archive], срок хранения архивов — "
                                          "строкой keep_days=N там же, предел страниц отчёта — строкой pageLimit=N "
                                          "в разделе [reports], сервер базы данных — строкой "
                                          "url=postgresql://… в разделе [database]")
                               .arg(shown, key));
    if (!settings.contains(PasswordKey))
        return QString::fromLatin1(DefaultPassword);
    const QString password = settings.value(PasswordKey).toString();
    if (!isValidPassword(password))
        throw AppError(QStringLiteral("Пароль архива в файле %1 должен состоять из четырёх цифр").arg(shown));
    return password;
}

int BackupSettings::keepDays(const QString &databaseFile)
{
    // The file is the user's: it is only read.
    QSettings settings(settingsFile(databaseFile), QSettings::IniFormat);
    if (!settings.contains(KeepDaysKey))
        return 0;
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,6}$"));
    const QString text = settings.value(KeepDaysKey).toString().trimmed();
    if (!wholeNumber.match(text).hasMatch())
        throw AppError(QStringLiteral("Срок хранения архивов keep_days в файле %1 должен быть целым числом дней "
                                      "(0 — хранить все архивы)")
                           .arg(QDir::toNativeSeparators(settingsFile(databaseFile))));
    return text.toInt();
}

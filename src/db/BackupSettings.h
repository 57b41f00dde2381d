#pragma once

#include <QString>

// The password of the database archives: four decimal digits kept in the
// settings file "orneta.ini" beside the database ([archive] password=NNNN).
// A missing setting is written with the default value so that it can be found and
// changed. The value is a secret: never log or show it.
class BackupSettings
{
public:
    static constexpr const char *DefaultPassword = "3791";

    static QString settingsFile(const QString &databaseFile);
    // Throws AppError when the stored value is not four digits.
    static QString archivePassword(const QString &databaseFile);
    static void setArchivePassword(const QString &databaseFile, const QString &password);
    static bool isValidPassword(const QString &password);
};

#pragma once

#include <QString>

// The password of the database archives: four decimal digits kept in the
// settings file "orneta.ini" beside the database ([archive] password=NNNN).
// When there is no such file, one is written with the default value so that it
// can be found and changed; an existing file is only read. The value is a
// secret: never log or show it.
class BackupSettings
{
public:
    static constexpr const char *DefaultPassword = "3791";

    static QString settingsFile(const QString &databaseFile);
    // Throws AppError when the file holds a key the program does not read (a
    // misspelt one would leave the default password unnoticed) or a password
    // that is not four digits.
    static QString archivePassword(const QString &databaseFile);
    static bool isValidPassword(const QString &password);
};

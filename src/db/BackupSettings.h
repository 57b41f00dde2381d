#pragma once

#include <QString>

// The settings of the database archives, kept in the file "orneta.ini" beside
// the database, section [archive]: the password, four decimal digits
// (password=NNNN), and how long archives are kept (keep_days=N).
// When there is no such file, one is written with the default password so that
// it can be found and changed; an existing file is only read. The password is a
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
    // [archive] keep_days: archives of how many past days are kept; 0 (also when
    // not set) keeps every archive. Throws AppError when it is not a whole
    // number of days.
    static int keepDays(const QString &databaseFile);
    static bool isValidPassword(const QString &password);
};

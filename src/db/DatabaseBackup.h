#pragma once

#include "db/ServerUrl.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// The copy of the database that every start packs into a password-protected zip:
// one entry "bazess.accdb", Deflate level 5 (compressed on every core into one
// standard stream), AES-256, holding a consistent snapshot of the database
// (Database::snapshot). A database on a server is archived the same way: the
// entry is a database file copied from one consistent snapshot of the server
// (DatabaseCopy), so that every archive restores to a file or to a server.
// Failures throw AppError with a text for the user (never holding the password).
class DatabaseBackup
{
public:
    static constexpr const char *EntryName = "bazess.accdb";
    static constexpr int CompressionLevel = 5;

    DatabaseBackup(const QString &databaseFile, const QString &password);
    DatabaseBackup(const ServerUrl &server, const QString &password);

    // Whether a start archives the database: a file, yes; a server's database
    // is left to the server's own backups. For a server, the line for the
    // activity log that says so; empty for a file.
    static QString startArchiveOffNote(const std::optional<ServerUrl> &server);

    // <startDir>/Arch: a folder for each day's archives.
    static QString archiveRoot(const QString &startDir);
    // <startDir>/Arch/<dateText>/<timeText>.zip, e.g. Arch/14-12-26/09 05 07.zip.
    static QString archiveFile(const QString &startDir, const QString &dateText, const QString &timeText);

    // Who follows a write: `percent` of the database compressed so far, and
    // `stopped`, asked now and then, which ends the write when true. A stopped
    // or failed write leaves no file under the archive's name.
    struct Progress {
        std::function<void(int percent)> percent;
        std::function<bool()> stopped;
    };

    // Checks that the database file can be read. At the very first start there is
    // none yet: `createDatabase` is then called with its path to make it.
    void prepare(const std::function<void(const QString &)> &createDatabase = {});
    // Creates the archive folders and writes the archive, replacing a file of the
    // same name (a second start within one second).
    void write(const QString &archiveFile, const Progress &progress = {}) const;

    // The backup of a start, in two halves. The plan, on the starting thread:
    // prepares (see prepare()), switches to the archive's date and time formats,
    // names <startDir>/Arch/<date>/<time>.zip for `stamp` and makes its folder,
    // with the archive password and keep_days of the settings. Then write(), on
    // any thread, while the database is in use.
    class StartPlan;
    static StartPlan planStart(const QString &databaseFile, const QString &startDir, const QDateTime &stamp,
                               const std::function<void(const QString &)> &createDatabase = {});
    // Both halves at once; returns the archive.
    static QString backUp(const QString &databaseFile, const QString &startDir, const QDateTime &stamp,
                          const std::function<void(const QString &)> &createDatabase = {});
    // The same for the database on `server`, with the settings (password,
    // keep_days) of the orneta.ini beside `databaseFile`.
    static QString backUp(const ServerUrl &server, const QString &databaseFile, const QString &startDir,
                          const QDateTime &stamp);

private:
    static StartPlan plan(const DatabaseBackup &backup, int keepDays, const QString &startDir, const QDateTime &stamp);
    // Writes a consistent copy of the database into the new file `copyFile`;
    // throws AppError (DbError) when none can be made.
    void snapshot(const QString &copyFile) const;

    QString m_databaseFile; // empty for a server
    std::optional<ServerUrl> m_server;
    QString m_password;
};

class DatabaseBackup::StartPlan
{
public:
    QString archiveFile() const { return m_archiveFile; }
    // Writes the archive; then, when the setting keep_days is above 0, removes
    // the archives of older days (ArchiveRetention).
    void write(const Progress &progress = {}) const;

private:
    friend class DatabaseBackup;
    StartPlan(const DatabaseBackup &backup, const QString &startDir, const QDate &day, int keepDays,
              const QString &archiveFile)
        : m_backup(backup), m_startDir(startDir), m_day(day), m_keepDays(keepDays), m_archiveFile(archiveFile)
    {
    }
    DatabaseBackup m_backup;
    QString m_startDir;
    QDate m_day;
    int m_keepDays = 0;
    QString m_archiveFile;
};

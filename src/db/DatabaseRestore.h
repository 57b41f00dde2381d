#pragma once

#include "db/DatabaseCopy.h"

#include <QString>

class ServerUrl;

// Puts the database of an archive written by DatabaseBackup in place of the
// current file. The replaced file is kept as bazess_2.accdb beside it (with
// the log files SQLite keeps beside it); an older bazess_2.accdb is first
// renamed to a free name, so no copy is ever lost.
// Only the entry "bazess.accdb" is read, into a temporary file of our own beside
// the database: no name inside the archive decides where anything is written.
// It must be encrypted (AES of either WinZip version, or ZipCrypto), its
// declared size must leave room on the disk (what it really holds is counted
// as it is extracted), and it must hold the program's tables. What takes the
// database's place is a fresh database with only the rows of those tables
// (DatabaseRebuild), with the permissions of the file it replaces. A refused
// archive leaves the folder as it was and throws AppError with the reason.
// Into a server, that fresh database replaces the rows of the program's tables
// in one transaction (DatabaseCopy): a refused archive, or a failure on the
// way, leaves the server's tables as they were.
class DatabaseRestore
{
public:
    struct Result {
        QString keptFile;      // where the replaced database went; empty when there was none
        QString olderKeptFile; // where an older bazess_2.accdb went; empty when there was none
    };

    static Result restore(const QString &archiveFile, const QString &databaseFile, const QString &password);
    // Into the database on `server`; the archive is unpacked beside
    // `databaseFile` (the file a run would use, whose settings hold the
    // password). Returns the rows of each table.
    static QList<DatabaseCopy::Copied> restore(const QString &archiveFile, const ServerUrl &server,
                                               const QString &databaseFile, const QString &password,
                                               const DatabaseCopy::Progress &progress = {});

    // bazess_2.accdb beside the database.
    static QString keptFile(const QString &databaseFile);
};

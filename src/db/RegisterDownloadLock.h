#pragma once

#include "db/DatabaseLocation.h"

#include <QString>
#include <memory>

class ServerConnection;

// The lock that a register's journal download holds, so that no two downloads
// of one register run at once: not in two processes (the window and a nightly
// command-line run) and not in two threads of one (the window's job and the
// workers of "Обновить все" or `journal update --all`). It is a lock file per
// register in the folder "<database>-locks" beside the database, locked with
// flock() (LockFileEx on Windows). Such a lock belongs to the opened file, so
// two threads that each open it exclude each other as two processes do, and
// the system drops it when its holder ends, however it ends: a killed run
// never leaves a register locked. On a database server it is an advisory lock
// of the server, held by a connection of its own: workstations exclude each
// other, and the server drops the lock when its holder's connection ends.
class RegisterDownloadLock
{
public:
    RegisterDownloadLock(const DatabaseLocation &database, const QString &zn);
    ~RegisterDownloadLock();
    RegisterDownloadLock(const RegisterDownloadLock &) = delete;
    RegisterDownloadLock &operator=(const RegisterDownloadLock &) = delete;

    // Takes the lock unless someone holds it; false then. Throws DbError when
    // the lock file cannot be made or locked, or the server cannot be reached.
    bool tryLock();
    void unlock();
    bool isLocked() const { return m_handle != NoHandle || m_server; }

    // "РРО … уже загружается": what a download that found the lock taken says.
    static QString heldText(const QString &zn);
    // The lock file of register `zn` of the database.
    static QString lockFile(const QString &databasePath, const QString &zn);

private:
    bool tryFileLock();
    bool tryServerLock();

    static constexpr qintptr NoHandle = -1;
    const DatabaseLocation m_database;
    const QString m_zn;
    const QString m_file;        // on a database file
    qintptr m_handle = NoHandle; // a file descriptor, or a Windows HANDLE
    std::unique_ptr<ServerConnection> m_server; // the connection that holds the server's lock
};

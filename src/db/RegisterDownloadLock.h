#pragma once

#include <QString>

// The lock that a register's journal download holds, so that no two downloads
// of one register run at once: not in two processes (the window and a nightly
// command-line run) and not in two threads of one (the window's job and the
// workers of "Обновить все" or `journal update --all`). It is a lock file per
// register in the folder "<database>-locks" beside the database, locked with
// flock() (LockFileEx on Windows). Such a lock belongs to the opened file, so
// two threads that each open it exclude each other as two processes do, and
// the system drops it when its holder ends, however it ends: a killed run
// never leaves a register locked. A database server would take an advisory
// lock here instead.
class RegisterDownloadLock
{
public:
    RegisterDownloadLock(const QString &databasePath, const QString &zn);
    ~RegisterDownloadLock();
    RegisterDownloadLock(const RegisterDownloadLock &) = delete;
    RegisterDownloadLock &operator=(const RegisterDownloadLock &) = delete;

    // Takes the lock unless someone holds it; false then. Throws DbError when
    // the lock file cannot be made or locked.
    bool tryLock();
    void unlock();
    bool isLocked() const { return m_handle != NoHandle; }

    // "РРО … уже загружается": what a download that found the lock taken says.
    static QString heldText(const QString &zn);
    // The lock file of register `zn` of the database.
    static QString lockFile(const QString &databasePath, const QString &zn);

private:
    static constexpr qintptr NoHandle = -1;
    const QString m_file;
    qintptr m_handle = NoHandle; // a file descriptor, or a Windows HANDLE
};

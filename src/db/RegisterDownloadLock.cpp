#include "db/RegisterDownloadLock.h"

#include "db/DbError.h"
#include "db/ServerConnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace
{
DbError lockFailure(const QString &file, const QString &reason)
{
    return DbError(
        QStringLiteral("Не удалось заблокировать загрузку РРО (%1): %2").arg(QDir::toNativeSeparators(file), reason));
}

// The folder is made with the permissions of the database's own folder: every
// account that may write the database may lock its registers.
void makeFolder(const QString &folder)
{
    if (QFileInfo::exists(folder))
        return;
    if (!QDir().mkpath(folder))
        throw lockFailure(folder, QStringLiteral("папка не создана"));
    QFile::setPermissions(folder, QFileInfo(QFileInfo(folder).absolutePath()).permissions());
}
} // namespace

RegisterDownloadLock::RegisterDownloadLock(const DatabaseLocation &database, const QString &zn)
    : m_database(database), m_zn(zn), m_file(database.server ? QString() : lockFile(database.file, zn))
{
}

RegisterDownloadLock::~RegisterDownloadLock()
{
    unlock();
}

bool RegisterDownloadLock::tryLock()
{
    if (isLocked())
        return true;
    return m_database.server ? tryServerLock() : tryFileLock();
}

bool RegisterDownloadLock::tryServerLock()
{
    auto connection = std::make_unique<ServerConnection>(*m_database.server);
    // The lock's key: the first 8 bytes of a hash of the serial number, apart
    // from every other use of advisory locks by the program.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray("orneta register download " + m_zn.toUtf8()), QCryptographicHash::Sha256);
    qint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = qint64(quint64(key) << 8 | quint8(hash[i]));
    const QList<QVariantList> rows =
        connection->exec(QStringLiteral("SELECT pg_try_advisory_lock($1)"), {QVariant::fromValue(key)});
    if (rows.value(0).value(0) != QVariant(true))
        return false;
    m_server = std::move(connection);
    return true;
}

QString RegisterDownloadLock::heldText(const QString &zn)
{
    return QStringLiteral("РРО %1 уже загружается").arg(zn);
}

QString RegisterDownloadLock::lockFile(const QString &databasePath, const QString &zn)
{
    // One file however the database is named (a link, a relative path); the
    // serial number is a hash in the name, whatever characters it holds.
    const QFileInfo database(databasePath);
    const QString canonical = database.canonicalFilePath();
    const QString base = canonical.isEmpty() ? database.absoluteFilePath() : canonical;
    const QByteArray key = QCryptographicHash::hash(zn.toUtf8(), QCryptographicHash::Sha1).toHex();
    return base + QStringLiteral("-locks/") + QString::fromLatin1(key) + QStringLiteral(".lock");
}

#ifdef Q_OS_WIN

bool RegisterDownloadLock::tryFileLock()
{
    makeFolder(QFileInfo(m_file).absolutePath());
    const QString native = QDir::toNativeSeparators(m_file);
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw lockFailure(m_file, QStringLiteral("файл не открыт (код %1)").arg(GetLastError()));
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return false;
        throw lockFailure(m_file, QStringLiteral("код %1").arg(error));
    }
    m_handle = reinterpret_cast<qintptr>(file);
    return true;
}

void RegisterDownloadLock::unlock()
{
    m_server.reset(); // the server drops the lock with the connection
    if (m_handle == NoHandle)
        return;
    // Closing the handle releases its lock.
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = NoHandle;
}

#else

bool RegisterDownloadLock::tryFileLock()
{
    makeFolder(QFileInfo(m_file).absolutePath());
    // Read access is all flock() needs, so a lock file made by another account
    // serves this one too. Not inherited by programs this one starts.
    const int fd = ::open(QFile::encodeName(m_file).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw lockFailure(m_file, QString::fromLocal8Bit(std::strerror(errno)));
    int rc = 0;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        throw lockFailure(m_file, QString::fromLocal8Bit(std::strerror(error)));
    }
    m_handle = fd;
    return true;
}

void RegisterDownloadLock::unlock()
{
    m_server.reset(); // the server drops the lock with the connection
    if (m_handle == NoHandle)
        return;
    // Closing the file releases its lock. The file stays: removing it could
    // let a waiter lock a file that a newcomer no longer finds.
    ::close(int(m_handle));
    m_handle = NoHandle;
}

#endif

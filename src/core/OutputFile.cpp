/*
 * Writes a file the user chose by building it under a fresh hidden name in the target's folder and
 * renaming it over the target on commit. open() asks refusal() whether the target is a protected
 * file under any name or link, then creates the new file with NewOnly. write() repeats partial
 * writes until all bytes are written. commit() flushes, syncs on Unix, copies the old file's
 * permissions, checks refusal() again and renames. Each failure goes through fail(), which keeps
 * the reason for errorString(), and the destructor deletes the new file unless commit() succeeded.
 */
#include "core/OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace
{
// Guards the protected set, which protect() and refusal() both use.
QMutex protectedLock;
QSet<QString> &protectedFiles()
{
    static QSet<QString> files;
    return files;
}

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    // On other systems the path is the name in the file system's byte encoding.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The name a rename to `path` would replace: its folder with every link in it
// resolved, and its own name.
QString location(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath() is empty when the folder does not exist; the plain absolute folder is
    // used then.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

bool sameFile(const QString &a, const QString &b)
{
    // The same file under another name, through a symbolic or a hard link.
    std::error_code error;
    // equivalent() reports an error when either file is missing, so a target not yet created falls
    // through to the name comparison.
    if (std::filesystem::equivalent(nativePath(a), nativePath(b), error) && !error)
        return true;
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity names = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity names = Qt::CaseSensitive;
#endif
    // Compares the resolved folder plus the name, so a path through a linked folder to a protected
    // file that does not exist yet still matches.
    return location(a).compare(location(b), names) == 0;
}

// Less room than this left on the disk after a failed write: it is full.
constexpr qint64 NearlyFull = 1024 * 1024;

bool diskFull(QFileDevice::FileError error, const QString &folder)
{
    // ResourceError counts as a full disk without asking the disk.
    if (error == QFileDevice::ResourceError)
        return true;
    const QStorageInfo disk(folder);
    // Otherwise the disk counts as full only when its free space is known and below NearlyFull.
    return disk.isValid() && disk.bytesAvailable() < NearlyFull;
}
} // namespace

OutputFile::OutputFile(const QString &target) : m_target(target) {}

OutputFile::~OutputFile()
{
    // An empty name means open() created nothing, or it cleared the name after failing.
    if (!m_committed && !m_file.fileName().isEmpty()) {
        m_file.close();
        QFile::remove(m_file.fileName());
    }
}

void OutputFile::protect(const QString &file)
{
    const QMutexLocker lock(&protectedLock);
    protectedFiles().insert(QFileInfo(file).absoluteFilePath());
}

QString OutputFile::refusal(const QString &target)
{
    // A target such as "folder/" has no file name.
    if (QFileInfo(target).fileName().isEmpty())
        return QStringLiteral("не указано имя файла");
    const QMutexLocker lock(&protectedLock);
    for (const QString &file : std::as_const(protectedFiles()))
        if (sameFile(target, file))
            return QStringLiteral("это файл базы данных программы %1").arg(shown(file));
    return {};
}

QString OutputFile::writeFailure(const QFileDevice &file)
{
    const QString reason = diskFull(file.error(), QFileInfo(file.fileName()).absolutePath())
                               ? QStringLiteral("на диске нет места")
                           : file.error() == QFileDevice::PermissionsError ? QStringLiteral("нет прав на запись")
                                                                           : QStringLiteral("ошибка записи на диск");
    // The system's text is added only when the file reports an error.
    return file.error() == QFileDevice::NoError ? reason : reason + QLatin1Char('\n') + file.errorString();
}

bool OutputFile::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

bool OutputFile::open()
{
    if (const QString refused = refusal(m_target); !refused.isEmpty())
        return fail(refused);
    const QFileInfo target(m_target);
    // A symlink is replaced by the rename rather than written through, so the checks look only at
    // a real file or folder.
    if (!target.isSymLink()) {
        if (target.isDir())
            return fail(QStringLiteral("это папка, а не файл"));
        if (target.exists() && !target.isWritable())
            return fail(QStringLiteral("файл защищён от записи"));
    }
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return fail(QStringLiteral("папки %1 нет").arg(shown(folder.path())));
    // A name of our own beside the target; NewOnly never opens what is there.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const quint32 tag = QRandomGenerator::global()->generate();
        m_file.setFileName(folder.filePath(
            QStringLiteral(".%1.%2.part").arg(target.fileName().left(64)).arg(tag, 8, 16, QLatin1Char('0'))));
        // NewOnly fails if anything already has that name, a dangling link included, and then
        // another tag is tried.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        // When nothing is there, the failure is not a name clash, and another tag would not help.
        if (!QFileInfo(m_file.fileName()).exists() && !QFileInfo(m_file.fileName()).isSymLink())
            break;
    }
    const QString detail = m_file.errorString();
    const QFileDevice::FileError error = m_file.error();
    // The name is cleared so that the destructor removes no file this object did not create.
    m_file.setFileName(QString());
    // The reason is picked in this order: a folder without write rights, a full disk, then any
    // other failure.
    if (!QFileInfo(folder.path()).isWritable())
        return fail(QStringLiteral("нет прав на запись в папку %1\n%2").arg(shown(folder.path()), detail));
    if (diskFull(error, folder.path()))
        return fail(QStringLiteral("на диске нет места\n") + detail);
    return fail(QStringLiteral("не удалось создать файл в папке %1\n%2").arg(shown(folder.path()), detail));
}

bool OutputFile::write(const QByteArray &bytes)
{
    // A disk that fills up takes part of a write first; the next part then
    // fails with the reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
        // A result of 0 or -1 ends the write, and writeFailure() reads the reason from m_file.
        if (written <= 0)
            return fail(writeFailure(m_file));
        done += written;
    }
    return true;
}

bool OutputFile::commit()
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("файл не открыт"));
    if (!m_file.flush())
        return fail(writeFailure(m_file));
#ifdef Q_OS_UNIX
    // On the disk before it takes the target's place.
    if (::fsync(m_file.handle()) != 0) {
        // errno is saved at once, before another call can change it.
        const int error = errno;
        return fail(
            (error == ENOSPC ? QStringLiteral("на диске нет места\n") : QStringLiteral("ошибка записи на диск\n")) +
            qt_error_string(error));
    }
#endif
    // The permissions of the file replaced (not of a link's target).
    const QFileInfo old(m_target);
    // A symlink's permissions are not copied; a new file keeps the ones it was created with.
    if (old.exists() && !old.isSymLink())
        m_file.setPermissions(old.permissions());
    m_file.close();
    // A link planted since open() must not lead here either.
    if (const QString refused = refusal(m_target); !refused.isEmpty())
        return fail(refused);
    std::error_code error;
    // The rename replaces whatever stands at the target, a symlink included, with the new file.
    std::filesystem::rename(nativePath(m_file.fileName()), nativePath(m_target), error);
    if (error)
        return fail(QStringLiteral("не удалось заменить файл\n") + QString::fromLocal8Bit(error.message()));
    // Only from here on does the destructor leave the new file in place.
    m_committed = true;
    return true;
}

#include "db/DatabaseBackup.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/OutputFile.h"
#include "db/ArchiveRetention.h"
#include "db/BackupSettings.h"
#include "db/Database.h"
#include "db/DatabaseCopy.h"
#include "db/DatabaseFile.h"
#include "db/DeflatedFileSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>

namespace
{
// What went wrong in the program's words, and the library's text on a second line.
QString reasonOf(zip_error_t *error)
{
    const QString text = QString::fromUtf8(zip_error_strerror(error));
    const int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    QString what = QStringLiteral("ошибка записи архива");
    if (system == ENOSPC
#ifdef EDQUOT
        || system == EDQUOT
#endif
    )
        what = QStringLiteral("на диске нет места");
    else if (system == EACCES || system == EPERM || system == EROFS)
        what = QStringLiteral("нет прав на запись");
    return what + QLatin1Char('\n') + text;
}
} // namespace

DatabaseBackup::DatabaseBackup(const QString &databaseFile, const QString &password)
    : m_databaseFile(databaseFile), m_password(password)
{
}

DatabaseBackup::DatabaseBackup(const ServerUrl &server, const QString &password)
    : m_server(server), m_password(password)
{
}

QString DatabaseBackup::startArchiveOffNote(const std::optional<ServerUrl> &server)
{
    if (!server)
        return {};
    return QStringLiteral("Архивирование при запуске выключено: база данных на сервере %1, её сохраняют "
                          "резервные копии сервера")
        .arg(server->shown());
}

QString DatabaseBackup::archiveRoot(const QString &startDir)
{
    return QDir(startDir).filePath(QStringLiteral("Arch"));
}

QString DatabaseBackup::archiveFile(const QString &startDir, const QString &dateText, const QString &timeText)
{
    return QDir(archiveRoot(startDir)).filePath(QStringLiteral("%1/%2.zip").arg(dateText, timeText));
}

void DatabaseBackup::prepare(const std::function<void(const QString &)> &createDatabase)
{
    DatabaseFile::protect(m_databaseFile);
    if (!QFileInfo::exists(m_databaseFile) && createDatabase)
        createDatabase(m_databaseFile);
    QFile file(m_databaseFile);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось прочитать файл базы данных %1\n%2")
                           .arg(QDir::toNativeSeparators(m_databaseFile), file.errorString()));
}

DatabaseBackup::StartPlan DatabaseBackup::planStart(const QString &databaseFile, const QString &startDir,
                                                   const QDateTime &stamp,
                                                   const std::function<void(const QString &)> &createDatabase)
{
    DatabaseBackup backup(databaseFile, BackupSettings::archivePassword(databaseFile));
    const int keepDays = BackupSettings::keepDays(databaseFile);
    backup.prepare(createDatabase);
    return plan(backup, keepDays, startDir, stamp);
}

DatabaseBackup::StartPlan DatabaseBackup::plan(const DatabaseBackup &backup, int keepDays, const QString &startDir,
                                               const QDateTime &stamp)
{
    Formats::applyBackupFormats();
    const QString archive =
        archiveFile(startDir, Formats::shortDateText(stamp.date()), Formats::shortTimeText(stamp.time()));
    // A folder that cannot be made fails the start here, not later on another thread.
    const QString folder = QFileInfo(archive).absolutePath();
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Не удалось записать архив базы данных %1: %2")
                           .arg(QDir::toNativeSeparators(archive),
                                QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(folder))));
    return StartPlan(backup, startDir, stamp.date(), keepDays, archive);
}

void DatabaseBackup::StartPlan::write(const Progress &progress) const
{
    m_backup.write(m_archiveFile, progress);
    if (m_keepDays > 0)
        ArchiveRetention::removeOlderThan(m_startDir, m_day, m_keepDays);
}

QString DatabaseBackup::backUp(const QString &databaseFile, const QString &startDir, const QDateTime &stamp,
                              const std::function<void(const QString &)> &createDatabase)
{
    const StartPlan plan = planStart(databaseFile, startDir, stamp, createDatabase);
    plan.write();
    return plan.archiveFile();
}

QString DatabaseBackup::backUp(const ServerUrl &server, const QString &databaseFile, const QString &startDir,
                               const QDateTime &stamp)
{
    const DatabaseBackup backup(server, BackupSettings::archivePassword(databaseFile));
    const StartPlan started = plan(backup, BackupSettings::keepDays(databaseFile), startDir, stamp);
    started.write();
    return started.archiveFile();
}

void DatabaseBackup::snapshot(const QString &copyFile) const
{
    if (!m_server) {
        Database::snapshot(m_databaseFile, copyFile);
        return;
    }
    Database server;
    server.open(*m_server);
    Database copy;
    copy.open(copyFile);
    DatabaseCopy::copy(server, copy, DatabaseCopy::Target::MustBeEmpty);
    // One file that stands alone, as a file's snapshot is.
    copy.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

void DatabaseBackup::write(const QString &archiveFile, const Progress &progress) const
{
    // Folders that exist already are fine; a failure shows when the archive is saved.
    QDir().mkpath(QFileInfo(archiveFile).absolutePath());

    auto failure = [&](const QString &reason) {
        return AppError(QStringLiteral("Не удалось записать архив базы данных %1: %2")
                            .arg(QDir::toNativeSeparators(archiveFile), reason));
    };
    // The archive's name is predictable: whatever was planted there, the
    // database is never the archive.
    if (const QString refused = OutputFile::refusal(archiveFile); !refused.isEmpty())
        throw failure(refused);
    // The archive holds a snapshot, not the file as it lies: another program may
    // be writing it, and what it committed may still wait in the write-ahead
    // log beside it. A file that cannot be read as a database goes in as it is,
    // which may still help to save what it holds; a server's database must be
    // copied, or there is nothing to archive.
    QTemporaryDir snapshotFolder(
        QFileInfo(archiveFile).absoluteDir().filePath(QStringLiteral(".bazess-backup-XXXXXX")));
    QString source = m_databaseFile;
    if (snapshotFolder.isValid()) {
        const QString copy = snapshotFolder.filePath(QLatin1String(EntryName));
        try {
            snapshot(copy);
            source = copy;
        } catch (const AppError &e) {
            if (m_server)
                throw failure(e.text());
        }
    } else if (m_server) {
        throw failure(QStringLiteral("не удалось создать временную папку"));
    }
    // Declared before the archive, which reads through it until closed or discarded.
    DeflatedFileSource deflated(source, CompressionLevel, progress.percent, progress.stopped);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(archiveFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = reasonOf(&error);
        zip_error_fini(&error);
        throw failure(reason);
    }
    // zip_close writes a temporary file beside the archive and renames it over
    // the name only when everything succeeded, so a failed backup never spoils
    // an older archive, and a link planted under the name is replaced, not
    // written through.
    auto abandon = [&]() {
        // A failed read of the database says more than libzip's "Read error".
        const QString reason =
            deflated.errorText().isEmpty() ? reasonOf(zip_get_error(archive)) : deflated.errorText();
        zip_discard(archive);
        return failure(reason);
    };
    zip_source_t *entry = deflated.source(archive);
    if (!entry)
        throw abandon();
    const zip_int64_t index = zip_file_add(archive, EntryName, entry, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(entry);
        throw abandon();
    }
    const QByteArray password = m_password.toUtf8();
    if (zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, password.constData()) != 0)
        throw abandon();
    if (zip_close(archive) != 0)
        throw abandon();
}

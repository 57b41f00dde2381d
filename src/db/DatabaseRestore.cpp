#include "db/DatabaseRestore.h"

#include "core/AppError.h"
#include "db/DatabaseBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>

namespace
{
// Files SQLite keeps beside a database; they belong to it and move with it.
const QStringList CompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

AppError refused(const QString &reason)
{
    return AppError(
        QStringLiteral("База данных не восстановлена: %1\nТекущая база данных оставлена без изменений.").arg(reason));
}

// Only plain relative names may be written: an entry must not reach outside the folder.
bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Moves `from` with its companion files to `to`.
bool moveWithCompanions(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    for (const QString &suffix : CompanionSuffixes)
        if (QFileInfo::exists(from + suffix))
            QFile::rename(from + suffix, to + suffix);
    return true;
}

QString freeName(const QString &keptFile)
{
    const QFileInfo info(keptFile);
    for (int n = 1;; ++n) {
        const QString candidate =
            info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Extracts one entry into `target`; throws the reason for the user.
void extractEntry(zip_t *archive, zip_uint64_t index, const QString &name, const QString &target)
{
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        const int error = zip_error_code_zip(zip_get_error(archive));
        if (error == ZIP_ER_WRONGPASSWD || error == ZIP_ER_NOPASSWD)
            throw refused(QStringLiteral("неверный пароль архива."));
        throw refused(QStringLiteral("архив повреждён (%1).").arg(QString::fromUtf8(zip_strerror(archive))));
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        zip_fclose(entry);
        throw refused(QStringLiteral("не удалось извлечь %1 (%2).").arg(name, out.errorString()));
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            // The password check of AES has one chance in 65,536 to pass a wrong
            // password; the data's authentication code then fails here.
            const bool wrongPassword = zip_error_code_zip(zip_file_get_error(entry)) == ZIP_ER_WRONGPASSWD;
            const QString reason = QString::fromUtf8(zip_file_strerror(entry));
            zip_fclose(entry);
            throw refused(wrongPassword ? QStringLiteral("неверный пароль архива.")
                                        : QStringLiteral("архив повреждён (%1).").arg(reason));
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got) {
            zip_fclose(entry);
            throw refused(QStringLiteral("не удалось извлечь %1 (%2).").arg(name, out.errorString()));
        }
    }
    zip_fclose(entry);
    if (!out.flush())
        throw refused(QStringLiteral("не удалось извлечь %1 (%2).").arg(name, out.errorString()));
}
} // namespace

QString DatabaseRestore::keptFile(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absoluteDir().filePath(QStringLiteral("bazess_2.accdb"));
}

DatabaseRestore::Result DatabaseRestore::restore(const QString &archiveFile, const QString &databaseFile,
                                                 const QString &password)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw refused(
            QStringLiteral("архив %1 не открывается (%2).").arg(QDir::toNativeSeparators(archiveFile), reason));
    }
    const QByteArray secret = password.toUtf8();
    zip_set_default_password(archive.get(), secret.constData());

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (zip_name_locate(archive.get(), DatabaseBackup::EntryName, 0) < 0)
        throw refused(QStringLiteral("в архиве нет файла %1.").arg(QLatin1String(DatabaseBackup::EntryName)));

    // Everything is first extracted into a scratch folder beside the database (same
    // disk, so the final moves are renames).
    const QDir folder = QFileInfo(databaseFile).absoluteDir();
    QTemporaryDir scratch(folder.filePath(QStringLiteral(".restore-XXXXXX")));
    if (!scratch.isValid())
        throw refused(
            QStringLiteral("не удалось создать временную папку в %1.").arg(QDir::toNativeSeparators(folder.path())));
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry
        if (!isSafeEntryName(name))
            throw refused(QStringLiteral("недопустимое имя файла в архиве: %1.").arg(name));
        extractEntry(archive.get(), zip_uint64_t(i), name, scratch.filePath(name));
        names << name;
    }

    // The database first, so that a failure after it can still be undone.
    names.removeAll(QLatin1String(DatabaseBackup::EntryName));
    names.prepend(QLatin1String(DatabaseBackup::EntryName));

    Result result;
    const QString kept = keptFile(databaseFile);
    const bool hadDatabase = QFileInfo::exists(databaseFile);
    auto undo = [&]() {
        if (hadDatabase && !result.keptFile.isEmpty()) {
            QFile::remove(databaseFile);
            moveWithCompanions(kept, databaseFile);
        }
        if (!result.olderKeptFile.isEmpty())
            QFile::rename(result.olderKeptFile, kept);
    };
    if (hadDatabase) {
        if (QFileInfo::exists(kept)) {
            const QString older = freeName(kept);
            if (!moveWithCompanions(kept, older))
                throw refused(QStringLiteral("не удалось переименовать %1.").arg(QDir::toNativeSeparators(kept)));
            result.olderKeptFile = older;
        }
        if (!moveWithCompanions(databaseFile, kept)) {
            undo();
            throw refused(QStringLiteral("не удалось переименовать %1.").arg(QDir::toNativeSeparators(databaseFile)));
        }
        result.keptFile = kept;
    }
    for (const QString &name : std::as_const(names)) {
        const QString target = folder.filePath(name);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFileInfo::exists(target) && target != databaseFile)
            QFile::remove(target);
        if (!QFile::rename(scratch.filePath(name), target)) {
            if (name == QLatin1String(DatabaseBackup::EntryName)) {
                undo();
                throw refused(QStringLiteral("не удалось записать %1.").arg(QDir::toNativeSeparators(target)));
            }
            // The database is in place; a side file that cannot be written is reported.
            throw AppError(QStringLiteral("База данных восстановлена, но не удалось записать %1.")
                               .arg(QDir::toNativeSeparators(target)));
        }
        result.extracted << target;
    }
    return result;
}

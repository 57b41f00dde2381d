#include "db/DatabaseRestore.h"

#include "core/AppError.h"
#include "core/OutputFile.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseLocation.h"
#include "db/DatabaseRebuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <zlib.h>

#include <zip.h>

#include <memory>

namespace
{
// Files SQLite keeps beside a database; they belong to it and move with it.
const QStringList CompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
// Room left on the disk beyond what the restore takes.
constexpr qint64 SpaceMargin = 64 * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// The reason on the first line; a library's own text, if any, last.
AppError refused(const QString &reason, const QString &detail = {})
{
    return AppError(
        QStringLiteral("База данных не восстановлена: %1\nТекущая база данных оставлена без изменений.").arg(reason) +
        (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail));
}

// The first line of a message as the reason, the rest as its detail.
AppError refusedFor(const QString &what, const QString &message)
{
    const qsizetype lineEnd = message.indexOf(QLatin1Char('\n'));
    return refused(what.arg(message.left(lineEnd)), lineEnd < 0 ? QString() : message.mid(lineEnd + 1));
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Moves `from` with its companion files to `to`; all of them or none.
bool moveWithCompanions(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    QStringList moved;
    for (const QString &suffix : CompanionSuffixes) {
        if (!exists(from + suffix))
            continue;
        if (exists(to + suffix) || !QFile::rename(from + suffix, to + suffix)) {
            for (const QString &back : moved)
                QFile::rename(to + back, from + back);
            QFile::rename(to, from);
            return false;
        }
        moved << suffix;
    }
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

bool isAes(const zip_stat_t &stat)
{
    return stat.encryption_method == ZIP_EM_AES_128 || stat.encryption_method == ZIP_EM_AES_192 ||
           stat.encryption_method == ZIP_EM_AES_256;
}

// The second version of WinZip's AES format carries no CRC (0 in the headers):
// the authentication code of the encrypted data protects it instead.
bool carriesNoCrc(const zip_stat_t &stat)
{
    return isAes(stat) && stat.crc == 0;
}

// Raw Deflate data, inflated as it arrives, with the CRC of what came out.
class Inflater
{
public:
    Inflater() { m_ok = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() { inflateEnd(&m_stream); }
    // Inflates `input` into `out`; false on broken data or more than `limit` bytes in all.
    bool feed(const char *input, qint64 size, QFile &out, quint64 limit)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
        m_stream.avail_in = uInt(size);
        char buffer[1 << 16];
        while (m_ok && (m_stream.avail_in > 0 || !m_ended)) {
            m_stream.next_out = reinterpret_cast<Bytef *>(buffer);
            m_stream.avail_out = sizeof buffer;
            const int rc = inflate(&m_stream, Z_NO_FLUSH);
            const qint64 got = qint64(sizeof buffer - m_stream.avail_out);
            if (rc == Z_STREAM_END)
                m_ended = true;
            else if (rc != Z_OK && !(rc == Z_BUF_ERROR && got == 0))
                m_ok = false;
            if (got == 0)
                break;
            m_total += quint64(got);
            m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(buffer), uInt(got));
            m_tooLong = m_total > limit;
            if (m_tooLong || out.write(buffer, got) != got)
                m_ok = false;
        }
        return m_ok && !(m_ended && m_stream.avail_in > 0);
    }
    bool ended() const { return m_ended; }
    bool tooLong() const { return m_tooLong; }
    quint64 total() const { return m_total; }
    uLong crc() const { return m_crc; }

private:
    z_stream m_stream{};
    bool m_ok = false;
    bool m_ended = false;
    bool m_tooLong = false;
    quint64 m_total = 0;
    uLong m_crc = crc32(0, nullptr, 0);
};

// Whether what was written to `out` so far begins as an SQLite file.
bool beginsAsDatabase(QFile &out)
{
    const qint64 end = out.pos();
    const bool begins = out.flush() && out.seek(0) && out.read(16) == QByteArrayView("SQLite format 3\0", 16);
    out.seek(end);
    return begins;
}

// Writes the decrypted, inflated entry into `out`; throws the reason for the user.
// A deflated entry is read still compressed and inflated here, so that the CRC
// check is ours: an AES entry of the second version has none to check.
void extractDatabase(zip_t *archive, zip_uint64_t index, const zip_stat_t &stat, QFile &out)
{
    const bool deflated = stat.comp_method == ZIP_CM_DEFLATE;
    if (!deflated && stat.comp_method != ZIP_CM_STORE)
        throw refused(QStringLiteral("файл в архиве сжат неизвестным способом."));
    zip_file_t *entry = zip_fopen_index(archive, index, deflated ? ZIP_FL_COMPRESSED : 0);
    if (!entry) {
        const int error = zip_error_code_zip(zip_get_error(archive));
        if (error == ZIP_ER_WRONGPASSWD || error == ZIP_ER_NOPASSWD)
            throw refused(QStringLiteral("неверный пароль архива."));
        throw refused(QStringLiteral("архив повреждён."), QString::fromUtf8(zip_strerror(archive)));
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(entry, zip_fclose);
    // ZipCrypto checks a password by one byte of its header, which lets one
    // wrong password in a hundred through; what it then decrypts is noise from
    // the first byte on. A database that does not even begin as one was
    // decrypted with a wrong password; damage further on is damage.
    const bool zipCrypto = stat.encryption_method == ZIP_EM_TRAD_PKWARE;
    auto damaged = [&](const QString &reason, const QString &detail = {}) {
        if (zipCrypto && !beginsAsDatabase(out))
            return refused(QStringLiteral("неверный пароль архива."));
        return refused(QStringLiteral("архив повреждён (%1).").arg(reason), detail);
    };
    auto writeFailed = [&] {
        return refusedFor(QStringLiteral("не удалось записать временный файл: %1."), OutputFile::writeFailure(out));
    };
    Inflater inflater;
    quint64 stored = 0;
    uLong storedCrc = crc32(0, nullptr, 0);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            const int error = zip_error_code_zip(zip_file_get_error(entry));
            // Reading stored data, the library checks the CRC itself after the
            // last byte; with none carried, the database check below decides.
            if (!deflated && error == ZIP_ER_CRC && carriesNoCrc(stat) && stored == stat.size)
                break;
            // The password check of AES has one chance in 65,536 to pass a wrong
            // password; the data's authentication code then fails here.
            if (error == ZIP_ER_WRONGPASSWD)
                throw refused(QStringLiteral("неверный пароль архива."));
            throw damaged(QStringLiteral("ошибка чтения"), QString::fromUtf8(zip_file_strerror(entry)));
        }
        if (got == 0)
            break;
        if (deflated) {
            if (!inflater.feed(buffer.constData(), got, out, stat.size))
                throw out.error() != QFile::NoError ? writeFailed()
                : inflater.tooLong() ? damaged(QStringLiteral("файл длиннее, чем указано в архиве"))
                                     : damaged(QStringLiteral("ошибка распаковки"));
        } else {
            stored += quint64(got);
            if (stored > stat.size)
                throw damaged(QStringLiteral("файл длиннее, чем указано в архиве"));
            storedCrc = crc32(storedCrc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(got));
            if (out.write(buffer.constData(), got) != got)
                throw writeFailed();
        }
    }
    const quint64 size = deflated ? inflater.total() : stored;
    const uLong crc = deflated ? inflater.crc() : storedCrc;
    if ((deflated && !inflater.ended()) || size != stat.size)
        throw damaged(QStringLiteral("неверный размер файла"));
    if (!carriesNoCrc(stat) && crc != stat.crc)
        throw damaged(QStringLiteral("не сходится контрольная сумма"));
    if (!out.flush())
        throw writeFailed();
}

// The new database beside the old one, under a name of its own until it takes
// the database's place; removed with its companions when it never does.
class FreshFile
{
public:
    explicit FreshFile(const QDir &folder)
    {
        QFile file;
        for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
            file.setFileName(folder.filePath(
                QStringLiteral(".bazess-new-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
            // Created as any new file is: 0666 less the umask.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                m_path = file.fileName();
        }
        if (m_path.isEmpty())
            throw refusedFor(QStringLiteral("не удалось создать файл: %1."), OutputFile::writeFailure(file));
    }
    ~FreshFile()
    {
        if (m_moved)
            return;
        QFile::remove(m_path);
        for (const QString &suffix : CompanionSuffixes)
            QFile::remove(m_path + suffix);
    }
    FreshFile(const FreshFile &) = delete;
    FreshFile &operator=(const FreshFile &) = delete;

    QString path() const { return m_path; }
    // Never over a file that is there.
    bool moveTo(const QString &target)
    {
        m_moved = QFile::rename(m_path, target);
        return m_moved;
    }

private:
    QString m_path;
    bool m_moved = false;
};

// Builds the database of the archive into `fresh`, through a temporary file in
// `folder` (whose disk must have room for both); throws the reason for the user.
void rebuildFromArchive(const QString &archiveFile, const QString &password, const QDir &folder, FreshFile &fresh)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw refused(QStringLiteral("архив %1 не открывается.").arg(QDir::toNativeSeparators(archiveFile)), reason);
    }
    const QByteArray secret = password.toUtf8();
    zip_set_default_password(archive.get(), secret.constData());

    const zip_int64_t index = zip_name_locate(archive.get(), DatabaseBackup::EntryName, 0);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0)
        throw refused(QStringLiteral("в архиве нет файла %1.").arg(QLatin1String(DatabaseBackup::EntryName)));
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & needed) != needed)
        throw refused(
            QStringLiteral("архив повреждён (нет сведений о файле %1).").arg(QLatin1String(DatabaseBackup::EntryName)));
    // The program's archives are always encrypted: an open one is not ours.
    if (stat.encryption_method == ZIP_EM_NONE)
        throw refused(QStringLiteral("файл %1 в архиве не зашифрован.").arg(QLatin1String(DatabaseBackup::EntryName)));

    // The file as extracted and the database built from it, with room to spare.
    // The size the archive declares is checked here and counted again while
    // extracting: more bytes than declared end the extraction.
    const QStorageInfo disk(folder.path());
    const qint64 available = disk.bytesAvailable();
    if (disk.isValid() && stat.size > zip_uint64_t(std::max<qint64>(available - SpaceMargin, 0) / 2)) {
        constexpr quint64 MiB = 1024 * 1024;
        throw refused(QStringLiteral("в папке %1 мало места: для файла из архива нужно %2 МБ, свободно %3 МБ.")
                          .arg(QDir::toNativeSeparators(folder.path()))
                          .arg((std::min<zip_uint64_t>(stat.size, 1ull << 60) * 2 + SpaceMargin) / MiB)
                          .arg(available / qint64(MiB)));
    }
    QTemporaryFile extracted(folder.filePath(QStringLiteral(".bazess-restore-XXXXXX")));
    if (!extracted.open())
        throw refusedFor(QStringLiteral("не удалось создать временный файл: %1."), OutputFile::writeFailure(extracted));
    extractDatabase(archive.get(), zip_uint64_t(index), stat, extracted);
    extracted.close();

    try {
        DatabaseRebuild::rebuild(extracted.fileName(), fresh.path());
    } catch (const AppError &e) {
        throw refusedFor(QStringLiteral("файл %1 из архива не является базой данных программы (%2).")
                             .arg(QLatin1String(DatabaseBackup::EntryName), QStringLiteral("%1")),
                         e.text());
    }
}

// The folder of the database file, made when missing: the archive is unpacked there.
QDir folderOf(const QString &databaseFile)
{
    const QDir folder = QFileInfo(databaseFile).absoluteDir();
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        throw refused(QStringLiteral("не удалось создать папку %1.").arg(QDir::toNativeSeparators(folder.path())));
    return folder;
}
} // namespace

QString DatabaseRestore::keptFile(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absoluteDir().filePath(QStringLiteral("bazess_2.accdb"));
}

QList<DatabaseCopy::Copied> DatabaseRestore::restore(const QString &archiveFile, const ServerUrl &server,
                                                     const QString &databaseFile, const QString &password,
                                                     const DatabaseCopy::Progress &progress)
{
    const QDir folder = folderOf(databaseFile);
    FreshFile fresh(folder);
    rebuildFromArchive(archiveFile, password, folder, fresh);
    try {
        return DatabaseCopy::copy(DatabaseLocation(fresh.path()), DatabaseLocation(server),
                                  DatabaseCopy::Target::Replace, progress);
    } catch (const AppError &e) {
        throw refused(QStringLiteral("данные не записаны на сервер %1.").arg(server.shown()), e.text());
    }
}

DatabaseRestore::Result DatabaseRestore::restore(const QString &archiveFile, const QString &databaseFile,
                                                 const QString &password)
{
    // Beside the database (same disk, so the final move is a rename). The new
    // database gets the usual permissions of a new file; it takes those of the
    // file it replaces below.
    const QDir folder = folderOf(databaseFile);
    FreshFile fresh(folder);
    rebuildFromArchive(archiveFile, password, folder, fresh);
    if (QFileInfo::exists(databaseFile))
        QFile::setPermissions(fresh.path(), QFileInfo(databaseFile).permissions());

    Result result;
    const QString kept = keptFile(databaseFile);
    if (exists(databaseFile)) {
        if (exists(kept)) {
            const QString older = freeName(kept);
            if (!moveWithCompanions(kept, older))
                throw refused(QStringLiteral("не удалось переименовать %1.").arg(QDir::toNativeSeparators(kept)));
            result.olderKeptFile = older;
        }
        if (!moveWithCompanions(databaseFile, kept)) {
            if (!result.olderKeptFile.isEmpty())
                moveWithCompanions(result.olderKeptFile, kept);
            throw refused(QStringLiteral("не удалось переименовать %1.").arg(QDir::toNativeSeparators(databaseFile)));
        }
        result.keptFile = kept;
    }
    auto undo = [&] {
        if (!result.keptFile.isEmpty())
            moveWithCompanions(kept, databaseFile);
        if (!result.olderKeptFile.isEmpty())
            moveWithCompanions(result.olderKeptFile, kept);
    };
    // A log or journal still under the database's name would be taken for the
    // new file's and spoil it.
    for (const QString &suffix : CompanionSuffixes)
        if (exists(databaseFile + suffix)) {
            undo();
            throw refused(QStringLiteral("файл %1 занят другой программой.")
                              .arg(QDir::toNativeSeparators(databaseFile + suffix)));
        }
    if (!fresh.moveTo(databaseFile)) {
        undo();
        throw refused(QStringLiteral("не удалось записать %1.").arg(QDir::toNativeSeparators(databaseFile)));
    }
    return result;
}

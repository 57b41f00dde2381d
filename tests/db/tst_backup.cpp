/*
 * Tests the backup and restore of the program's database. DatabaseBackup writes a snapshot of the
 * database into Arch/<day>/<time>.zip as one deflated, AES-256 entry named bazess.accdb.
 * DatabaseRestore reads that entry from any archive with a given password, rebuilds the database
 * from its rows, keeps the file it replaces under keptFile's name, and refuses a doubtful archive
 * without touching the current file. BackupSettings reads the password and keep_days from the
 * settings file beside the database, and ArchiveRetention prunes old day folders. The helpers
 * build and read databases and archives directly with SQLite and libzip, so every check stands
 * apart from the code under test.
 */
#include "core/AppError.h"
#include "db/ArchiveRetention.h"
#include "db/BackupSettings.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseRestore.h"
#include "db/DeflatedFileSource.h"
#include "db/ParallelDeflater.h"
#include "db/repositories/WriteHistoryRepository.h"

#include "RawInflate.h"

#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace
{
QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A real database of the program listing one register, its marker.
void makeDatabase(const QString &path, const QString &marker)
{
    // The folder may not exist yet. Removing the old file first means the result lists only this
    // marker.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    Database db;
    db.open(path);
    db.exec(QStringLiteral("insert into tb_zn(zn) values(:t)"), {{QStringLiteral("t"), marker}});
}

// The first column of every row of `sql` in the file at `path`, read as it is
// (no trigger or view switched off).
QStringList rowsOf(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QStringList values;
    // The file is opened read-only through SQLite itself rather than through Database, so it is
    // seen exactly as stored. A failed open or prepare gives an empty list.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // sqlite3_finalize accepts a null statement and sqlite3_close must follow even a failed
        // open, so both run on every path.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

QStringList registersIn(const QString &path)
{
    // Ordering by the id gives the registers in the order they were inserted.
    return rowsOf(path, "SELECT zn FROM tb_zn ORDER BY id_zn");
}

// An SQLite file made by `sql` (not a database of the program unless it says so).
QByteArray sqliteFile(const QString &folder, const char *sql)
{
    // The file is rewritten from scratch each time. Errors are not checked, so a bad statement
    // leaves whatever file SQLite made.
    const QString path = QDir(folder).filePath(QStringLiteral("other.sqlite"));
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return readAll(path);
}

// The database entry of an archive written with the password "3791".
QByteArray entryOf(const QString &archive)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    QByteArray content;
    zip_stat_t st;
    // Only entry 0 is read, and only when its stat succeeds. The stat also gives the size used for
    // the single read.
    zip_file_t *f = zip_stat_index(z, 0, 0, &st) == 0 ? zip_fopen_index_encrypted(z, 0, 0, "3791") : nullptr;
    if (f) {
        content.resize(qsizetype(st.size));
        // A short read empties the result, so a cut-off entry never equals a whole database.
        if (zip_fread(f, content.data(), st.size) != zip_int64_t(st.size))
            content.clear();
        zip_fclose(f);
    }
    zip_discard(z);
    return content;
}

// The register listed by a database made by makeDatabase, given as its bytes.
QString markerOf(const QByteArray &database)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.accdb"));
    QFile file(path);
    // SQLite reads only files, so the bytes go to a temporary file first. An empty string comes
    // back when that fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(database) != database.size())
        return {};
    file.close();
    // value(0) gives an empty string when tb_zn has no row or the file is not a database.
    return registersIn(path).value(0);
}

// A database of the program listing the register "archived", changed by `sql`.
QByteArray programDatabaseWith(const QString &folder, const char *sql)
{
    const QString path = QDir(folder).filePath(QStringLiteral("archived.accdb"));
    // The database gets the program's own schema first. The SQL below then runs straight through
    // SQLite, so it can add objects or changes the program itself would never make.
    makeDatabase(path, QStringLiteral("archived"));
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char *error = nullptr;
    sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // An SQL error is only printed. The test that uses the file then fails on its own checks.
    if (error)
        qWarning("%s", error);
    sqlite3_free(error);
    // Closing the last connection moves a write-ahead log back into the file, so readAll sees
    // every change, even after the journal is switched to WAL.
    sqlite3_close(db);
    return readAll(path);
}

// Every object of a database's schema with its statement.
QStringList schemaOf(const QString &path)
{
    // coalesce covers objects with no statement, such as automatic indexes. Ordering by name makes
    // the lists of two files comparable.
    return rowsOf(path, "SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_schema ORDER BY name");
}

mode_t modeOf(const QString &path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The defaults give an AES-256, deflated entry, so the common case needs only a name and data.
struct Entry {
    QString name;
    QByteArray data;
    zip_uint16_t encryption = ZIP_EM_AES_256;
    zip_int32_t compression = ZIP_CM_DEFLATE;
};

// Writes an archive with these entries, encrypted with "3791" unless ZIP_EM_NONE.
void makeZip(const QString &path, const QList<Entry> &entries)
{
    int code = 0;
    // ZIP_TRUNCATE empties an archive already at the path, so each test starts from its own
    // entries.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(z);
    for (const Entry &entry : entries) {
        auto *copy = new QByteArray(entry.data); // kept until zip_close
        zip_source_t *src = zip_source_buffer(z, copy->constData(), zip_uint64_t(copy->size()), 0);
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
        const zip_int64_t i = zip_file_add(z, entry.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
        QVERIFY(i >= 0);
        // For deflate, the value 5 is the compression level.
        QCOMPARE(zip_set_file_compression(z, zip_uint64_t(i), entry.compression, 5), 0);
        if (entry.encryption != ZIP_EM_NONE)
            QCOMPARE(zip_file_set_encryption(z, zip_uint64_t(i), entry.encryption, "3791"), 0);
    }
    // libzip writes the archive only at zip_close, so any failure to build it shows here.
    QCOMPARE(zip_close(z), 0);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Says in both headers of a one-entry archive that its file holds `size` bytes.
void declareSize(const QString &path, quint32 size)
{
    QByteArray bytes = readAll(path);
    // Only the declared size changes, not the data. The real length and the stated one then differ
    // by exactly the amount the caller chose.
    const QByteArray le(reinterpret_cast<const char *>(&size), 4); // the test runs little-endian
    // Offset 22 of a local file header holds the uncompressed size.
    bytes.replace(22, 4, le);                                      // local header
    // The first central directory record is found by its signature; its offset 24 holds the
    // uncompressed size. Only the first record is patched, so the archive must hold one entry.
    bytes.replace(bytes.indexOf("PK\x01\x02") + 24, 4, le);        // central directory
    writeFile(path, bytes);
}

// The WinZip AES versions of a one-entry archive as libzip writes it: version 2
// in the AES extra fields and the CRC in the headers. Version 1 keeps the CRC;
// version 2 as other archivers write it carries none (0 in both headers).
void setAesVersion(const QString &path, int version)
{
    QByteArray bytes = readAll(path);
    const QByteArray field("\x01\x99\x07\x00\x02\x00", 6);
    // Every match is patched, the local one and the central one, and each search resumes one byte
    // past the previous match.
    for (qsizetype at = bytes.indexOf(field); at >= 0; at = bytes.indexOf(field, at + 1))
        bytes[at + 4] = char(version);
    if (version == 2) {
        // Offset 14 of the local header and offset 16 of the central record hold the CRC-32.
        bytes.replace(14, 4, QByteArray(4, '\0'));                               // local header
        bytes.replace(bytes.indexOf("PK\x01\x02") + 16, 4, QByteArray(4, '\0')); // central directory
    }
    writeFile(path, bytes);
}
// The entry "bazess.accdb" of an archive, decrypted with "3791": as libzip
// inflates it (checking the CRC), or still deflated.
QByteArray entryData(const QString &archive, zip_flags_t flags, zip_stat_t *stat = nullptr)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's structure as it opens. A refusal comes back
    // as the marker text, which no content equals.
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        return "not opened";
    zip_stat_t st;
    zip_stat(z, "bazess.accdb", 0, &st);
    if (stat)
        *stat = st;
    QByteArray data;
    // With flags 0 libzip inflates the data and checks the CRC. With ZIP_FL_COMPRESSED it only
    // decrypts and returns the deflated bytes.
    if (zip_file_t *f = zip_fopen_encrypted(z, "bazess.accdb", flags, "3791")) {
        char buffer[1 << 16];
        zip_int64_t got = 0;
        // The entry is read in 64 KiB pieces until zip_fread gives 0 at the end or a negative
        // value on error.
        while ((got = zip_fread(f, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(got));
        // A read error replaces everything read with a marker text, so a partly read entry never
        // matches.
        if (got < 0)
            data = "read failed";
        zip_fclose(f);
    }
    zip_discard(z);
    return data;
}

// Bytes that compress about as a database does, with some noise.
QByteArray sample(qsizetype size)
{
    // The fixed seed 5 gives the same bytes on every run. Each piece is repeated text, a number
    // and one random byte, close to how a database compresses.
    QRandomGenerator random(5);
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "Хліб білий " + QByteArray::number(random.bounded(100000)) + char(random.bounded(256));
    // The last piece may overrun, so the result is cut to exactly size: 0 gives an empty array, 1
    // one byte.
    bytes.truncate(size);
    return bytes;
}

// Writes `file` into a new archive as the backup writes its entry: deflated by
// DeflatedFileSource, encrypted with AES-256 and the password "3791".
void archiveThroughSource(const QString &file, const QString &archive)
{
    // The source is built with the backup's own compression level, so the entry is deflated
    // exactly as a real backup's would be.
    DeflatedFileSource deflated(file, DatabaseBackup::CompressionLevel);
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(z);
    zip_source_t *source = deflated.source(z);
    QVERIFY(source);
    // Flags 0 means an entry of the same name is not overwritten; the archive is new in any case.
    const zip_int64_t index = zip_file_add(z, "bazess.accdb", source, 0);
    QVERIFY(index >= 0);
    QCOMPARE(zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, "3791"), 0);
    QCOMPARE(zip_close(z), 0);
}

// The entry "bazess.accdb" as 7-Zip extracts it; nothing when 7-Zip is not installed.
std::optional<QByteArray> sevenZipExtract(const QString &archive)
{
    // The three executable names are tried in order and the first found is used.
    for (const QString &name : {u"7zz"_s, u"7z"_s, u"7za"_s}) {
        const QString sevenZip = QStandardPaths::findExecutable(name);
        if (sevenZip.isEmpty())
            continue;
        QProcess extract;
        // The arguments extract only bazess.accdb to standard output with the password, so nothing
        // is written to disk.
        extract.start(sevenZip, {u"x"_s, u"-so"_s, u"-p3791"_s, archive, u"bazess.accdb"_s});
        // A timeout or non-zero exit returns a text starting with a failure prefix and the tool's
        // error output. The comparison then fails instead of being skipped.
        if (!extract.waitForFinished(60000) || extract.exitCode() != 0)
            return QByteArray("7-Zip failed: ") + extract.readAllStandardError();
        return extract.readAllStandardOutput();
    }
    // nullopt only when no executable is found, so the callers skip the check.
    return std::nullopt;
}

// The texts of the table "lines" of a database, in order.
QByteArray linesOf(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    QByteArray lines;
    // Each row's text is followed by a newline, so two files compare equal only with the same rows
    // in the same order. Any failure gives an empty result.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "select type from tb_type order by id_type", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            lines += reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)) + QByteArray("\n");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return lines;
}

// A day folder of Arch holding these files.
void makeDayFolder(const QString &startDir, const QString &day, const QStringList &files)
{
    // Each file is written with the same short text. Only the names matter to the retention tests.
    const QDir folder(QDir(startDir).filePath(QStringLiteral("Arch/") + day));
    QDir().mkpath(folder.path());
    for (const QString &file : files)
        writeFile(folder.filePath(file), "archive");
}

// Every path under `root`, relative to it, folders ending with '/'.
QStringList tree(const QString &root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // QDirIterator does not follow links here. A link to a folder is therefore listed by its
        // bare name without '/' and without its contents, which the retention test relies on.
        const bool folder = it.fileInfo().isDir() && !it.fileInfo().isSymLink();
        paths << QDir(root).relativeFilePath(it.filePath()) + (folder ? u"/"_s : QString());
    }
    // The sorted list can be compared with a literal.
    paths.sort();
    return paths;
}
} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString startDir() const { return m_dir.path(); }
    QString databaseFile() const { return m_dir.filePath(QStringLiteral("bazes/bazess.accdb")); }

    // prepare and write are called in that order. An AppError from either reaches the caller,
    // which some tests catch.
    QString backup(const QString &date, const QString &time, const QString &password = QStringLiteral("3791"))
    {
        DatabaseBackup backup(databaseFile(), password);
        backup.prepare();
        // archiveFile gives Arch/<date>/<time>.zip under the start folder, as the first test
        // checks.
        const QString archive = DatabaseBackup::archiveFile(startDir(), date, time);
        backup.write(archive);
        return archive;
    }

private Q_SLOTS:
    void init()
    {
        // Everything, including Arch and the settings file, is removed. Each test then starts with
        // only a database listing 'current'.
        QDir(startDir()).removeRecursively();
        QDir().mkpath(startDir());
        makeDatabase(databaseFile(), QStringLiteral("current"));
    }

    void archiveIsOneEncryptedDeflatedEntry()
    {
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        QCOMPARE(archive, m_dir.filePath(QStringLiteral("Arch/14-12-26/09 05 07.zip")));
        int code = 0;
        zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
        QVERIFY(z);
        // The archive holds the database and nothing else.
        QCOMPARE(zip_get_num_entries(z, 0), zip_int64_t(1));
        zip_stat_t st;
        QCOMPARE(zip_stat_index(z, 0, 0, &st), 0);
        QCOMPARE(QString::fromUtf8(st.name), QStringLiteral("bazess.accdb"));
        QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
        QCOMPARE(st.encryption_method, zip_uint16_t(ZIP_EM_AES_256));
        // Opening the entry without a password must fail, which shows the data is really
        // encrypted.
        QVERIFY(!zip_fopen_index(z, 0, 0)); // no password, no content
        zip_discard(z);
        // The entry is decrypted, written out and read as a database; its marker must be the one
        // init wrote.
        QCOMPARE(markerOf(entryOf(archive)), QStringLiteral("current"));
    }

    // The archive is a snapshot of the database: rows that another program has
    // committed are in it though they still wait in the write-ahead log, and
    // rows it is still writing are not.
    void archiveHoldsWhatIsCommitted()
    {
        // This connection stays open for the whole test, as another program's would.
        Database writing;
        writing.open(databaseFile());
        writing.exec(QStringLiteral("UPDATE tb_zn SET zn = 'committed'"));
        // A non-empty -wal file shows that the committed update still sits in the log. A plain
        // copy of the main file would miss it.
        QVERIFY(QFileInfo(databaseFile() + QStringLiteral("-wal")).size() > 0);
        // The transaction stays open while the backup runs, so its update is uncommitted at that
        // moment.
        Transaction underWay(writing);
        writing.exec(QStringLiteral("UPDATE tb_zn SET zn = 'under way'"));
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        // The committed value is in the archive and the uncommitted one is not.
        QCOMPARE(markerOf(entryOf(archive)), QStringLiteral("committed"));
        // Nothing of the snapshot stays beside the archive.
        QCOMPARE(QDir(QFileInfo(archive).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"09 05 07.zip"_s});
    }

    // A file that cannot be read as a database is archived as it is.
    void damagedFileIsArchivedAsItIs()
    {
        // The damaged fixture comes from the folder named by the environment variable.
        const QByteArray damaged =
            readAll(qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/broken-not-a-database.accdb"));
        // An empty read, from an unset variable or a missing file, fails here instead of archiving
        // nothing.
        QVERIFY(!damaged.isEmpty());
        writeFile(databaseFile(), damaged);
        QCOMPARE(entryOf(backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"))), damaged);
    }

    // Whatever its size, the file is one standard Deflate stream in the entry:
    // libzip and zlib read it back exactly, and so does 7-Zip where installed.
    void entryHoldsTheFileExactly_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        // Three whole blocks plus 4321 bytes, so the last block is partial.
        QTest::newRow("blocks and a tail") << 3 * ParallelDeflater::BlockSize + 4321;
    }
    void entryHoldsTheFileExactly()
    {
        QFETCH(qsizetype, size);
        const QByteArray content = sample(size);
        const QString file = m_dir.filePath(QStringLiteral("content.bin"));
        writeFile(file, content);
        const QString archive = m_dir.filePath(QStringLiteral("content.zip"));
        archiveThroughSource(file, archive);

        zip_stat_t stat;
        // With flags 0 libzip inflates the entry and checks its CRC, so matching bytes also prove
        // the stored CRC agrees.
        QCOMPARE(entryData(archive, 0, &stat), content);
        QCOMPARE(stat.size, zip_uint64_t(size));
        QCOMPARE(stat.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
        QCOMPARE(stat.encryption_method, zip_uint16_t(ZIP_EM_AES_256));
        // Under 20 bytes the AES entry carries no CRC (WinZip's AE-2): its
        // authentication code stands for it.
        const uLong crc =
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size()));
        // The 0- and 1-byte rows expect 0, as the comment above explains. The large row expects
        // the real CRC.
        QCOMPARE(stat.crc, zip_uint32_t(size < 20 ? 0 : crc));
        // Raw inflating the still-deflated bytes must give the content back. inflateRaw returns a
        // marker text unless the stream ends exactly at its last byte, so this shows the entry is
        // a single Deflate stream.
        QCOMPARE(inflateRaw(entryData(archive, ZIP_FL_COMPRESSED)), content);
        if (const auto extracted = sevenZipExtract(archive))
            QCOMPARE(*extracted, content);
    }

    // A database of several blocks: the entry is the database with every row,
    // 7-Zip reads the same bytes, and our restore brings the rows back.
    void databaseOfSeveralBlocksRestores()
    {
        {
            Database db;
            db.open(databaseFile());
            db.exec(
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                               "insert into tb_type(type) select 'Хліб білий ' || i || ', ціна ' || (i * 37 % 1000) "
                               "|| ' ' || hex(randomblob(6)) from n"));
        }
        // 100000 rows of text and random hex make the file larger than two blocks.
        QVERIFY(QFileInfo(databaseFile()).size() > 2 * ParallelDeflater::BlockSize);
        // The rows are read before the backup, for comparison after both extraction and restore.
        const QByteArray rows = linesOf(databaseFile());
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        const QByteArray entry = entryData(archive, 0);
        const QString entryFile = m_dir.filePath(u"entry.accdb"_s);
        // The entry goes to a file so SQLite can read its rows.
        writeFile(entryFile, entry);
        QCOMPARE(linesOf(entryFile), rows);
        if (const auto extracted = sevenZipExtract(archive))
            QCOMPARE(*extracted, entry);
        // The database is replaced by one listing 'later', so the restore has something to undo.
        makeDatabase(databaseFile(), QStringLiteral("later"));
        DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(linesOf(databaseFile()), rows);
    }

    // The start's archive is made while the window and other programs write:
    // it holds one moment of the database, every document with all of its
    // lines (each written in one transaction), and restores.
    void archiveOfADatabaseBeingWrittenRestores()
    {
        {
            Database db;
            db.open(databaseFile());
            // Enough to keep the archive busy while the writer runs.
            db.exec(
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
                               "insert into tb_type(type) select hex(randomblob(24)) from n"));
        }
        // archived stops the writer. documents holds the number of the last committed document.
        std::atomic_bool archived{false};
        std::atomic_int documents{0};
        std::unique_ptr<QThread> writer(QThread::create([&] {
            Database db;
            db.open(databaseFile());
            while (!archived) {
                // Documents are numbered 1, 2, 3 and so on, one per loop.
                const int document = documents + 1;
                Transaction transaction(db);
                const QVariantMap values{{QStringLiteral("d"), document}};
                db.exec(QStringLiteral("insert into tb_ch(di_chek, zn, z) values(:d, 'W', 1)"), values);
                for (int line = 0; line < 3; ++line)
                    db.exec(QStringLiteral("insert into tb_pr(di_chek, zn, qty_pr) values(:d, 'W', 1)"), values);
                // Each document and its three lines are committed together, so a snapshot holds
                // all of them or none.
                transaction.commit();
                // The count rises only after the commit, so it never includes a document still
                // being written.
                documents = document;
            }
        }));
        writer->start();
        // The backup starts only after ten committed documents, so the archive must hold at least
        // ten.
        while (documents < 10)
            QThread::msleep(1);
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        // The count is taken as soon as the backup returns, before the writer is stopped.
        const int writtenBefore = documents;
        archived = true;
        writer->wait();
        // Either the writer committed more after this point, or it was already past ten when the
        // backup finished. Both show it wrote while the archive was being made.
        QVERIFY(documents > writtenBefore || writtenBefore > 10);

        const QString restored = m_dir.filePath(u"restored/bazess.accdb"_s);
        QDir().mkpath(QFileInfo(restored).path());
        DatabaseRestore::restore(archive, restored, QStringLiteral("3791"));
        // integrity_check returns the single row 'ok' for a sound file.
        QCOMPARE(rowsOf(restored, "PRAGMA integrity_check"), QStringList{u"ok"_s});
        const int inArchive = rowsOf(restored, "SELECT COUNT(*) FROM tb_ch").value(0).toInt();
        // The archive holds at least the ten waited for and no more than were ever committed.
        QVERIFY2(inArchive >= 10 && inArchive <= documents, qPrintable(QString::number(inArchive)));
        // Three lines per document, so no document is in the archive without all of its lines.
        QCOMPARE(rowsOf(restored, "SELECT COUNT(*) FROM tb_pr").value(0).toInt(), 3 * inArchive);
        // The highest number equals the count, so the archived documents run unbroken from 1. That
        // is the state of one moment.
        QCOMPARE(rowsOf(restored, "SELECT MAX(di_chek) FROM tb_ch").value(0).toInt(), inArchive);
    }

    // A write stopped half-way (the program closes) leaves nothing under the
    // archive's name, and the progress went up to where it stopped.
    void stoppedWriteLeavesNoArchive()
    {
        {
            Database db;
            db.open(databaseFile());
            db.exec(
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
                               "insert into tb_type(type) select hex(randomblob(24)) from n"));
        }
        QList<int> percents;
        DatabaseBackup::Progress progress;
        // Every percent reported is recorded, in order.
        progress.percent = [&](int percent) { percents << percent; };
        // The write is asked to stop once it has reported any progress above 0, so it stops after
        // it has really started.
        progress.stopped = [&] { return !percents.isEmpty() && percents.last() > 0; };
        DatabaseBackup backup(databaseFile(), QStringLiteral("3791"));
        const QString archive = DatabaseBackup::archiveFile(startDir(), u"14-12-26"_s, u"09 05 07"_s);
        // A stopped write throws AppError instead of returning.
        QVERIFY_THROWS_EXCEPTION(AppError, backup.write(archive, progress));
        QVERIFY(!percents.isEmpty() && percents.last() < 100);
        // The day folder must hold no file at all, neither the archive nor a temporary file.
        QCOMPARE(QDir(QFileInfo(archive).path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

        percents.clear();
        // An empty function clears the stop check, so the second write runs to the end in the same
        // day folder.
        progress.stopped = {};
        backup.write(archive, progress);
        QCOMPARE(percents.last(), 100);
        // The percents never go down.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    }

    void startsShareTheDayFolder()
    {
        // Two starts on one day and one on the next.
        backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        backup(QStringLiteral("14-12-26"), QStringLiteral("17 30 00"));
        backup(QStringLiteral("15-12-26"), QStringLiteral("08 00 00"));
        // A second start within the same second replaces that archive.
        backup(QStringLiteral("15-12-26"), QStringLiteral("08 00 00"));
        QDir arch(m_dir.filePath(QStringLiteral("Arch")));
        // entryList sorts by name, so the expected lists are in name order.
        QCOMPARE(arch.entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{u"14-12-26"_s, u"15-12-26"_s}));
        QCOMPARE(QDir(arch.filePath(QStringLiteral("14-12-26"))).entryList(QDir::Files),
                 (QStringList{u"09 05 07.zip"_s, u"17 30 00.zip"_s}));
        QCOMPARE(QDir(arch.filePath(QStringLiteral("15-12-26"))).entryList(QDir::Files),
                 QStringList{u"08 00 00.zip"_s});
    }

    void firstStartCreatesTheDatabase()
    {
        QFile::remove(databaseFile());
        DatabaseBackup withoutCreate(databaseFile(), QStringLiteral("3791"));
        // With the database missing and no creator given, prepare throws.
        QVERIFY_THROWS_EXCEPTION(AppError, withoutCreate.prepare());

        QString created;
        DatabaseBackup backup(databaseFile(), QStringLiteral("3791"));
        // The creator is called with the database path and makes the file there. The write that
        // follows succeeds with it.
        backup.prepare([&](const QString &path) {
            created = path;
            makeDatabase(path, QStringLiteral("new"));
        });
        QCOMPARE(created, databaseFile());
        backup.write(DatabaseBackup::archiveFile(startDir(), QStringLiteral("01-01-27"), QStringLiteral("00 00 01")));
    }

    void archiveThatCannotBeWrittenIsReported()
    {
        // A file where the day folder should be.
        QFile blocker(m_dir.filePath(QStringLiteral("Arch")));
        // A file named Arch stands where the day folders must go, so the archive's folder cannot
        // be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"), QStringLiteral("8642"));
            QFAIL("no error");
        } catch (const AppError &e) {
            // The error names the archive it could not write.
            QVERIFY(e.text().contains(QStringLiteral("09 05 07.zip")));
            // The password, 8642 here, never appears in the message.
            QVERIFY(!e.text().contains(QStringLiteral("8642")));
        }
    }

    void passwordSetting()
    {
        // The settings file's path is derived from the database path.
        const QString ini = BackupSettings::settingsFile(databaseFile());
        QFile::remove(ini);
        // With no settings file, the default password is returned, and the checks below show it is
        // also written to the file.
        QCOMPARE(BackupSettings::archivePassword(databaseFile()), QStringLiteral("3791"));
        // Written so that it can be found and changed.
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("archive/password")).toString(),
                 QStringLiteral("3791"));
        // An existing valid file is read and left exactly as written, comment included.
        writeFile(ini, "; our shop\n[archive]\npassword=0042\n");
        QCOMPARE(BackupSettings::archivePassword(databaseFile()), QStringLiteral("0042"));
        QCOMPARE(readAll(ini), QByteArray("; our shop\n[archive]\npassword=0042\n"));
        // Only comments: the default, and the file stays as it is.
        writeFile(ini, "; nothing set\n");
        QCOMPARE(BackupSettings::archivePassword(databaseFile()), QStringLiteral("3791"));
        QCOMPARE(readAll(ini), QByteArray("; nothing set\n"));
    }

    // A value or a key that would not give the password the user meant is
    // reported, never replaced by the default; the file is left as it is.
    void wrongSettingIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Each reason is a fragment of the message. Keys are quoted as section/key exactly as
        // written, so a misspelt or differently cased key or section is named as the user typed
        // it.
        QTest::newRow("not four digits") << QByteArray("[archive]\npassword=12a4\n") << "четырёх цифр";
        QTest::newRow("misspelt key") << QByteArray("; set by the office\n[archive]\npasword=1234\n")
                                      << "«archive/pasword»";
        QTest::newRow("wrongly cased key") << QByteArray("[archive]\nPassword=1234\n") << "«archive/Password»";
        QTest::newRow("wrong section") << QByteArray("[Archive]\npassword=1234\n") << "«Archive/password»";
        QTest::newRow("no section") << QByteArray("password=1234\n") << "«password»";
    }
    void wrongSettingIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString ini = BackupSettings::settingsFile(databaseFile());
        writeFile(ini, content);
        try {
            BackupSettings::archivePassword(databaseFile());
            QFAIL("not reported");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
            QVERIFY(e.text().contains(QDir::toNativeSeparators(ini)));
            // The value 1234 is never repeated in the message.
            QVERIFY(!e.text().contains(QStringLiteral("1234")));
        }
        QCOMPARE(readAll(ini), content);
    }

    void keepDaysSetting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("days"); // -1: refused
        // A null line means the file has no keep_days key, which gives 0, the same as an explicit
        // 0.
        QTest::newRow("not set") << QString() << 0;
        QTest::newRow("zero") << u"keep_days=0"_s << 0;
        QTest::newRow("thirty") << u"keep_days=30"_s << 30;
        // -1 marks a refused value: negative, fractional, not a number, or empty.
        QTest::newRow("negative") << u"keep_days=-1"_s << -1;
        QTest::newRow("fraction") << u"keep_days=1.5"_s << -1;
        QTest::newRow("words") << u"keep_days=week"_s << -1;
        QTest::newRow("empty") << u"keep_days="_s << -1;
    }
    void keepDaysSetting()
    {
        QFETCH(QString, line);
        QFETCH(int, days);
        const QString ini = BackupSettings::settingsFile(databaseFile());
        // The tested line follows a comment and a valid password, so the password is read beside
        // it.
        const QByteArray content = "; the user's note\n[archive]\npassword=3791\n" + line.toUtf8() + '\n';
        writeFile(ini, content);
        if (days >= 0) {
            QCOMPARE(BackupSettings::keepDays(databaseFile()), days);
            // A known key beside the password, and the user's file stays as written.
            QCOMPARE(BackupSettings::archivePassword(databaseFile()), u"3791"_s);
            QCOMPARE(readAll(ini), content);
            return;
        }
        try {
            BackupSettings::keepDays(databaseFile());
            QFAIL("no error");
        } catch (const AppError &e) {
            // The message names the key and the settings file.
            QVERIFY2(e.text().contains(u"keep_days"_s) && e.text().contains(u"orneta.ini"_s), qPrintable(e.text()));
        }
    }

    // Only what the backup made goes: archives of day folders past the limit,
    // and such a folder only when nothing else is left in it.
    void oldArchivesAreRemoved()
    {
        // A folder outside Arch, reached only through a link planted inside Arch.
        const QString outside = m_dir.filePath(u"outside"_s);
        makeDayFolder(startDir(), u"01-12-26"_s, {u"08 00 00.zip"_s, u"17 30 00.zip"_s});
        makeDayFolder(startDir(), u"10-12-26"_s, {u"08 00 00.zip"_s, u"notes.txt"_s, u"08 00 00.zip.bak"_s});
        QDir().mkpath(m_dir.filePath(u"Arch/10-12-26/mine"_s));
        makeDayFolder(startDir(), u"11-12-26"_s, {u"08 00 00.zip"_s});
        // Counting from 2026-12-15 with a limit of 3 days, 12-12-26 is exactly three days back and
        // stays, while 11-12-26 and 01-12-26 are older and go.
        makeDayFolder(startDir(), u"12-12-26"_s, {u"08 00 00.zip"_s}); // three days back: kept
        makeDayFolder(startDir(), u"15-12-26"_s, {u"08 00 00.zip"_s});
        makeDayFolder(startDir(), u"20-12-26"_s, {u"08 00 00.zip"_s}); // a clock put back
        // Names that are not valid dd-MM-yy dates stay, as do 2026-12-01 and photos below.
        makeDayFolder(startDir(), u"31-02-26"_s, {u"08 00 00.zip"_s}); // no such day
        makeDayFolder(startDir(), u"2026-12-01"_s, {u"08 00 00.zip"_s});
        makeDayFolder(startDir(), u"photos"_s, {u"08 00 00.zip"_s});
        // A file with a day's name is not a day folder and stays.
        writeFile(m_dir.filePath(u"Arch/02-12-26"_s), "a file, not a folder");
        QDir().mkpath(outside);
        writeFile(QDir(outside).filePath(u"08 00 00.zip"_s), "not ours");
        // A link with a day's name stays, and the archive it leads to is untouched.
        QVERIFY(QFile::link(outside, m_dir.filePath(u"Arch/03-12-26"_s)));

        // In 10-12-26 only 08 00 00.zip matches an archive name. notes.txt, the .bak file and the
        // subfolder keep the folder alive.
        ArchiveRetention::removeOlderThan(startDir(), QDate(2026, 12, 15), 3);
        QCOMPARE(tree(m_dir.filePath(u"Arch"_s)),
                 (QStringList{u"02-12-26"_s, u"03-12-26"_s, u"10-12-26/"_s, u"10-12-26/08 00 00.zip.bak"_s,
                              u"10-12-26/mine/"_s, u"10-12-26/notes.txt"_s, u"12-12-26/"_s, u"12-12-26/08 00 00.zip"_s,
                              u"15-12-26/"_s, u"15-12-26/08 00 00.zip"_s, u"20-12-26/"_s, u"20-12-26/08 00 00.zip"_s,
                              u"2026-12-01/"_s, u"2026-12-01/08 00 00.zip"_s, u"31-02-26/"_s,
                              u"31-02-26/08 00 00.zip"_s, u"photos/"_s, u"photos/08 00 00.zip"_s}));
        // The file behind the link is still there.
        QVERIFY(QFileInfo::exists(QDir(outside).filePath(u"08 00 00.zip"_s)));
    }

    // The start's backup applies keep_days after the archive is written, and
    // only then.
    void backupAppliesKeepDays_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("archiveFails");
        QTest::addColumn<QStringList>("days");
        QTest::newRow("not set: every archive stays")
            << QByteArray() << false << QStringList{u"01-11-26"_s, u"14-12-26"_s, u"15-12-26"_s};
        QTest::newRow("zero: every archive stays")
            << QByteArray("keep_days=0\n") << false << QStringList{u"01-11-26"_s, u"14-12-26"_s, u"15-12-26"_s};
        QTest::newRow("seven days") << QByteArray("keep_days=7\n") << false
                                    << QStringList{u"14-12-26"_s, u"15-12-26"_s};
        QTest::newRow("failed archive: nothing removed")
            << QByteArray("keep_days=7\n") << true << QStringList{u"01-11-26"_s, u"14-12-26"_s, u"15-12-26"_s};
    }
    void backupAppliesKeepDays()
    {
        QFETCH(QByteArray, setting);
        QFETCH(bool, archiveFails);
        QFETCH(QStringList, days);
        // The settings hold the password and, in most rows, a keep_days line.
        writeFile(BackupSettings::settingsFile(databaseFile()), "[archive]\npassword=3791\n" + setting);
        // 01-11-26 is 44 days before 2026-12-15 and 14-12-26 one day before, so a limit of 7 keeps
        // only the latter.
        makeDayFolder(startDir(), u"01-11-26"_s, {u"08 00 00.zip"_s});
        makeDayFolder(startDir(), u"14-12-26"_s, {u"08 00 00.zip"_s});
        const QString archive = DatabaseBackup::archiveFile(startDir(), u"15-12-26"_s, u"09 05 07"_s);
        // A folder at the archive's own path makes writing the archive fail.
        if (archiveFails)
            QDir().mkpath(archive); // a folder in the archive's place
        // This moment gives the archive name 15-12-26/09 05 07.zip, the path backUp must return.
        const QDateTime stamp(QDate(2026, 12, 15), QTime(9, 5, 7));
        if (archiveFails)
            QVERIFY_THROWS_EXCEPTION(AppError, DatabaseBackup::backUp(databaseFile(), startDir(), stamp));
        else
            QCOMPARE(DatabaseBackup::backUp(databaseFile(), startDir(), stamp), archive);
        // The listed day folders show what retention removed: with a limit of 7, 01-11-26 goes,
        // but only when the archive was written.
        QCOMPARE(QDir(m_dir.filePath(u"Arch"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), days);
    }

    void restoreWithTheRightPassword()
    {
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        makeDatabase(databaseFile(), QStringLiteral("later"));
        const QByteArray later = readAll(databaseFile());

        // The current database listing 'later' is replaced by the archived one listing 'current'.
        const DatabaseRestore::Result result =
            DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(registersIn(databaseFile()), QStringList{u"current"_s});
        // The replaced file is kept under the name keptFile gives, bazess_2.accdb.
        QCOMPARE(result.keptFile, DatabaseRestore::keptFile(databaseFile()));
        QCOMPARE(readAll(result.keptFile), later);
        // No earlier kept copy existed, so none had to be moved aside.
        QVERIFY(result.olderKeptFile.isEmpty());
        // No temporary file is left behind.
        QCOMPARE(
            QDir(QFileInfo(databaseFile()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{u"bazess.accdb"_s, u"bazess_2.accdb"_s}));
    }

    // The history of the goods writes is a part of the database like the rest.
    void writeHistoryIsArchivedAndRestored()
    {
        // Each call records one write under register SN1 with one changed line, named by its
        // source.
        auto addWrite = [this](const QString &source) {
            Database db;
            db.open(databaseFile());
            WriteHistoryEntry entry;
            entry.zn = QStringLiteral("SN1");
            entry.moment = QDateTime::currentDateTime();
            entry.source = source;
            WriteHistoryRepository(db).add(
                entry, {{u"5"_s, u"Сир"_s, u"изменён"_s, u"Price"_s, u"12.5"_s, u"13"_s, QString()}});
        };
        addWrite(QStringLiteral("archived.csv"));
        // The archive is made between the two writes, so it holds only the first.
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        addWrite(QStringLiteral("later.csv"));

        DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        Database db;
        db.open(databaseFile());
        const QList<WriteHistoryEntry> writes = WriteHistoryRepository(db).writes(QStringLiteral("SN1"));
        // After the restore only the archived write is left, with its line intact.
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().source, QStringLiteral("archived.csv"));
        QCOMPARE(WriteHistoryRepository(db).lines(writes.first().id).first().newValue, QStringLiteral("13"));
    }

    void restoreKeepsEveryOlderCopy()
    {
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        // A kept copy already exists before the restore.
        const QString kept = DatabaseRestore::keptFile(databaseFile());
        makeDatabase(kept, QStringLiteral("kept before"));
        const QByteArray keptBefore = readAll(kept);
        // The first numbered name, bazess_2_1.accdb, is also taken.
        makeDatabase(m_dir.filePath(QStringLiteral("bazes/bazess_2_1.accdb")), QStringLiteral("older still"));
        makeDatabase(databaseFile(), QStringLiteral("later"));
        const QByteArray later = readAll(databaseFile());

        const DatabaseRestore::Result result =
            DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(registersIn(databaseFile()), QStringList{u"current"_s});
        QCOMPARE(readAll(kept), later);
        // The earlier kept copy is moved to the first free numbered name. With _2_1 taken, that is
        // bazess_2_2.accdb.
        QCOMPARE(result.olderKeptFile, m_dir.filePath(QStringLiteral("bazes/bazess_2_2.accdb")));
        QCOMPARE(readAll(result.olderKeptFile), keptBefore);
        // The copy already at _2_1 is left alone.
        QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("bazes/bazess_2_1.accdb"))));
    }

    void restoreReadsEveryEncryption_data()
    {
        QTest::addColumn<int>("encryption");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("aesVersion");
        // aesVersion 0 leaves libzip's output unpatched.
        QTest::newRow("AES-256 AE-2, CRC carried") << int(ZIP_EM_AES_256) << int(ZIP_CM_DEFLATE) << 0;
        QTest::newRow("AES-256 AE-2, no CRC") << int(ZIP_EM_AES_256) << int(ZIP_CM_DEFLATE) << 2;
        QTest::newRow("AES-256 AE-1") << int(ZIP_EM_AES_256) << int(ZIP_CM_DEFLATE) << 1;
        QTest::newRow("AES-128 AE-2 stored, no CRC") << int(ZIP_EM_AES_128) << int(ZIP_CM_STORE) << 2;
        QTest::newRow("ZipCrypto") << int(ZIP_EM_TRAD_PKWARE) << int(ZIP_CM_DEFLATE) << 0;
        QTest::newRow("ZipCrypto stored") << int(ZIP_EM_TRAD_PKWARE) << int(ZIP_CM_STORE) << 0;
    }
    void restoreReadsEveryEncryption()
    {
        QFETCH(int, encryption);
        QFETCH(int, compression);
        QFETCH(int, aesVersion);
        makeDatabase(m_dir.filePath(QStringLiteral("archived.accdb")), QStringLiteral("archived"));
        const QByteArray archived = readAll(m_dir.filePath(QStringLiteral("archived.accdb")));
        const QString archive = m_dir.filePath(QStringLiteral("other.zip"));
        makeZip(archive, {{QStringLiteral("bazess.accdb"), archived, zip_uint16_t(encryption), compression}});
        // The headers are patched after writing, to the AES version and CRC form of the row.
        if (aesVersion)
            setAesVersion(archive, aesVersion);
        DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(registersIn(databaseFile()), QStringList{u"archived"_s});
    }

    // Names inside an archive decide nothing: only the database entry is read.
    void onlyTheDatabaseEntryIsRead()
    {
        const QString ini = BackupSettings::settingsFile(databaseFile());
        writeFile(ini, "[archive]\npassword=3791\n");
        const QByteArray settings = readAll(ini);
        makeDatabase(m_dir.filePath(QStringLiteral("archived.accdb")), QStringLiteral("archived"));
        const QByteArray archived = readAll(m_dir.filePath(QStringLiteral("archived.accdb")));
        const QString archive = m_dir.filePath(QStringLiteral("other.zip"));
        // Besides the database entry, the archive holds names that could collide with the kept
        // copy or the settings file, escape the folder, or sit in a subfolder.
        makeZip(archive, {{QStringLiteral("bazess.accdb"), archived},
                          {QStringLiteral("bazess_2.accdb"), "x"},
                          {QStringLiteral("orneta.ini"), "[archive]\npassword=0000\n"},
                          {QStringLiteral("../evil.txt"), "x"},
                          {QStringLiteral("sub/bazess.accdb"), "x"}});
        // The current database must end up as the kept copy, unchanged.
        const QByteArray current = readAll(databaseFile());
        const DatabaseRestore::Result result =
            DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(registersIn(databaseFile()), QStringList{u"archived"_s});
        QCOMPARE(readAll(result.keptFile), current);
        // The settings file is not overwritten by the archive's own copy with another password.
        QCOMPARE(readAll(ini), settings);
        // Nothing lands above the database folder through '../evil.txt'.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("evil.txt"))));
        QCOMPARE(
            QDir(QFileInfo(databaseFile()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{u"bazess.accdb"_s, u"bazess_2.accdb"_s, u"orneta.ini"_s}));
    }

    // The restored database is made afresh from the archive's rows: no
    // trigger, view, index or table of the archive's author comes along, and
    // the program's writes afterwards run nothing of theirs.
    void restoreKeepsOnlyTheProgramsRows()
    {
        const QByteArray file = programDatabaseWith(
            m_dir.path(), "CREATE TABLE stolen(pass TEXT);"
                          "CREATE TRIGGER steal AFTER INSERT ON tb_zn BEGIN INSERT INTO stolen VALUES (new.pass); END;"
                          "CREATE TRIGGER wreck AFTER INSERT ON tb_z BEGIN UPDATE tb_zn SET ip = 'x', pass = 'x';"
                          " DELETE FROM tb_ch; END;"
                          "CREATE VIEW passwords AS SELECT pass FROM tb_zn;"
                          "CREATE VIEW endless AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n)"
                          " SELECT x FROM n;"
                          "CREATE INDEX by_password ON tb_zn(pass);"
                          "INSERT INTO tb_ch(zn, z, di_chek) VALUES('archived', 1, 1);");
        const QString archive = m_dir.filePath(QStringLiteral("other.zip"));
        makeZip(archive, {{QStringLiteral("bazess.accdb"), file}});
        DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));

        const QString fresh = m_dir.filePath(QStringLiteral("fresh.accdb"));
        // A database made new by the program gives the reference schema.
        Database().open(fresh);
        // Equal schemas mean none of the table, triggers, views or index added to the archived
        // file came along.
        QCOMPARE(schemaOf(databaseFile()), schemaOf(fresh));
        QCOMPARE(registersIn(databaseFile()), QStringList{u"archived"_s});
        {
            Database db;
            db.open(databaseFile());
            // If they had survived, these inserts would fire steal and wreck.
            db.exec(QStringLiteral("INSERT INTO tb_zn(zn, ip, pass) VALUES('new', '10.0.0.1', 'typed')"));
            db.exec(QStringLiteral("INSERT INTO tb_z(zn, z) VALUES('new', 1)"));
        }
        // The archived register has no ip and shows '-'. The new one keeps its ip, so wreck did
        // not run.
        QCOMPARE(rowsOf(databaseFile(), "SELECT coalesce(ip, '-') FROM tb_zn ORDER BY id_zn"),
                 (QStringList{u"-"_s, u"10.0.0.1"_s}));
        // tb_ch still holds the archived document, which wreck would have deleted.
        QCOMPARE(rowsOf(databaseFile(), "SELECT zn FROM tb_ch"), QStringList{u"archived"_s});
    }

    // A database kept with a write-ahead log is archived alone: it is read as
    // the file it is, and no log file is left beside the restored one.
    void restoreReadsAFileMarkedForALog()
    {
        const QByteArray file = programDatabaseWith(m_dir.path(), "PRAGMA journal_mode = WAL;");
        // In the SQLite header, byte 18 is the write version; 2 marks a file kept with a
        // write-ahead log.
        QCOMPARE(file.at(18), char(2));
        const QString archive = m_dir.filePath(QStringLiteral("other.zip"));
        makeZip(archive, {{QStringLiteral("bazess.accdb"), file}});
        DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(registersIn(databaseFile()), QStringList{u"archived"_s});
        // No -wal or -shm file sits beside the restored database, only it and the kept copy.
        QCOMPARE(QDir(QFileInfo(databaseFile()).path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"bazess.accdb"_s, u"bazess_2.accdb"_s}));
    }

    // The restored file keeps the permissions of the one it replaces (another
    // account may read it); a new one gets those of any new file.
    void restoredFileKeepsThePermissions()
    {
        ::umask(022);
        // With the umask of 022 set just above, a new file gets 0644.
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        // 0664 differs from that default, so keeping it shows the replaced file's mode was copied.
        QVERIFY(::chmod(QFile::encodeName(databaseFile()).constData(), 0664) == 0);
        DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(modeOf(databaseFile()), mode_t(0664));

        // Removing the database and its kept copy makes the next restore write a brand-new file.
        QVERIFY(QFile::remove(databaseFile()));
        QVERIFY(QFile::remove(DatabaseRestore::keptFile(databaseFile())));
        DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        // The new file gets the 0644 the umask gives.
        QCOMPARE(modeOf(databaseFile()), mode_t(0644));
        QCOMPARE(registersIn(databaseFile()), QStringList{u"current"_s});
    }

    // The archive's name can be foreseen: what is planted under it never
    // leads the backup into the database or through a link.
    void backupReplacesWhatIsPlantedUnderItsName()
    {
        const QString archive = DatabaseBackup::archiveFile(startDir(), u"14-12-26"_s, u"09 05 07"_s);
        QDir().mkpath(QFileInfo(archive).path());
        const QByteArray database = readAll(databaseFile());
        // A link at the archive's name points at the database.
        QVERIFY(QFile::link(databaseFile(), archive));
        try {
            backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
            QFAIL("the database was taken for the archive");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("это файл базы данных программы")), qPrintable(e.text()));
        }
        // The refused backup did not touch the database.
        QCOMPARE(readAll(databaseFile()), database);

        const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));
        writeFile(victim, "keep me");
        QVERIFY(QFile::remove(archive));
        // This time the link points at an ordinary file.
        QVERIFY(QFile::link(victim, archive));
        backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        QCOMPARE(readAll(victim), QByteArray("keep me"));
        // The link is replaced by a real file, and its target keeps its text.
        QVERIFY(!QFileInfo(archive).isSymLink());
        // The new file starts with the ZIP signature.
        QVERIFY(readAll(archive).startsWith("PK"));
    }

    // ZipCrypto checks a password by one byte: about one wrong password in a
    // hundred passes that check and decrypts noise, which once read as a
    // damaged archive. Of a thousand wrong passwords, each is named as such.
    void everyWrongZipCryptoPasswordIsNamed()
    {
        const QString archive = m_dir.filePath(QStringLiteral("other.zip"));
        makeZip(archive, {{QStringLiteral("bazess.accdb"), readAll(databaseFile()), ZIP_EM_TRAD_PKWARE}});
        QStringList otherwise;
        // A thousand wrong passwords, 4000 to 4999. The archive's password 3791 lies outside the
        // range.
        for (int p = 4000; p < 5000; ++p) {
            try {
                DatabaseRestore::restore(archive, databaseFile(), QString::number(p));
                // A restore that does not throw is recorded as a failure.
                otherwise << QString::number(p);
            } catch (const AppError &e) {
                // An error with any other text is recorded with its password and message.
                if (!e.text().contains(QStringLiteral("неверный пароль архива")))
                    otherwise << QString::number(p) + QLatin1Char(' ') + e.text();
            }
        }
        QVERIFY2(otherwise.isEmpty(), qPrintable(otherwise.join(QLatin1Char('\n'))));
        // None of the attempts changed the database.
        QCOMPARE(registersIn(databaseFile()), QStringList{u"current"_s});
    }

    void refusedRestoreChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "wrong password"
                                        << "неверный пароль архива";
        QTest::newRow("damaged archive") << "damaged"
                                         << "не открывается";
        QTest::newRow("not a zip") << "not a zip"
                                   << "не открывается";
        QTest::newRow("another entry name") << "other entry"
                                            << "в архиве нет файла bazess.accdb";
        QTest::newRow("entry not encrypted") << "plain"
                                             << "не зашифрован";
        QTest::newRow("AES data spoiled") << "bad aes data"
                                          << "архив повреждён";
        QTest::newRow("ZipCrypto data spoiled") << "bad zipcrypto data"
                                                << "архив повреждён";
        QTest::newRow("not a database") << "not a database"
                                        << "не является базой данных программы";
        QTest::newRow("another program's database") << "foreign database"
                                                    << "нет таблицы";
        QTest::newRow("damaged database") << "damaged database"
                                          << "не является базой данных программы";
        // Reading it would never end.
        QTest::newRow("recursive view for a table") << "view"
                                                    << "tb_zn в базе не таблица, а представление";
        QTest::newRow("virtual table") << "virtual"
                                       << "tb_type в базе не таблица, а объект другого рода";
        QTest::newRow("computed column") << "generated"
                                         << "в таблице tb_kf нет столбца kf";
        QTest::newRow("longer than declared") << "declares less"
                                              << "архив повреждён (файл длиннее, чем указано в архиве)";
        QTest::newRow("shorter than declared") << "declares more"
                                               << "архив повреждён (неверный размер файла)";
        QTest::newRow("wrong ZipCrypto password") << "wrong zipcrypto password"
                                                  << "неверный пароль архива";
    }
    void refusedRestoreChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Every row starts from a real backup. Most rows then swap in their own archive, and some
        // change the password instead.
        QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        QString password = QStringLiteral("3791");
        const QString other = m_dir.filePath(QStringLiteral("other.zip"));
        const QByteArray database = readAll(databaseFile());
        // Spoils a byte in the middle of the entry's data.
        auto spoil = [&](const QString &path) {
            QByteArray bytes = readAll(path);
            // The central directory follows the entry's data. For an entry the size of a database,
            // half way to its signature lands inside the data; XOR with 0x55 always changes the
            // byte.
            bytes[bytes.indexOf("PK\x01\x02") / 2] ^= 0x55;
            writeFile(path, bytes);
        };
        if (kind == QLatin1String("wrong password")) {
            password = QStringLiteral("1111");
        } else if (kind == QLatin1String("damaged") || kind == QLatin1String("not a zip")) {
            QByteArray bytes = readAll(archive);
            // The first half of a real archive, or text that is no archive at all.
            writeFile(other,
                      kind == QLatin1String("damaged") ? bytes.left(bytes.size() / 2) : QByteArray("plain text"));
            archive = other;
        } else if (kind == QLatin1String("other entry")) {
            makeZip(other, {{QStringLiteral("baza.accdb"), database}});
            archive = other;
        } else if (kind == QLatin1String("plain")) {
            makeZip(other, {{QStringLiteral("bazess.accdb"), database, ZIP_EM_NONE}});
            archive = other;
        } else if (kind == QLatin1String("bad aes data") || kind == QLatin1String("bad zipcrypto data")) {
            const zip_uint16_t method = kind == QLatin1String("bad aes data") ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
            makeZip(other, {{QStringLiteral("bazess.accdb"), database, method}});
            spoil(other);
            archive = other;
        } else if (kind == QLatin1String("not a database")) {
            // 5000 bytes that are not an SQLite file.
            makeZip(other, {{QStringLiteral("bazess.accdb"), QByteArray(5000, 'x')}});
            archive = other;
        } else if (kind == QLatin1String("foreign database")) {
            // A valid SQLite file without the program's tables.
            makeZip(other, {{QStringLiteral("bazess.accdb"), sqliteFile(m_dir.path(), "create table t(a)")}});
            archive = other;
        } else if (kind == QLatin1String("view")) {
            // tb_zn becomes a view over an endless recursive query.
            const QByteArray file = programDatabaseWith(
                m_dir.path(), "DROP TABLE tb_zn; CREATE VIEW tb_zn AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                              "SELECT x + 1 FROM n) SELECT x AS id_zn, 'z' AS zn, 'a' AS ip, 'p' AS pass, '' AS inf "
                              "FROM n;");
            makeZip(other, {{QStringLiteral("bazess.accdb"), file}});
            archive = other;
        } else if (kind == QLatin1String("virtual")) {
            // tb_type becomes an fts5 virtual table with the same column names.
            const QByteArray file =
                programDatabaseWith(m_dir.path(), "DROP TABLE tb_type; CREATE VIRTUAL TABLE tb_type USING "
                                                  "fts5(id_type, type);");
            makeZip(other, {{QStringLiteral("bazess.accdb"), file}});
            archive = other;
        } else if (kind == QLatin1String("generated")) {
            // kf becomes a generated column that would compute a blob of a thousand million bytes
            // per row.
            const QByteArray file = programDatabaseWith(
                m_dir.path(), "DROP TABLE tb_kf; CREATE TABLE tb_kf (id_kf INTEGER PRIMARY KEY, kf DOUBLE "
                              "GENERATED ALWAYS AS (zeroblob(1000000000)) VIRTUAL);");
            makeZip(other, {{QStringLiteral("bazess.accdb"), file}});
            archive = other;
        } else if (kind == QLatin1String("declares less") || kind == QLatin1String("declares more")) {
            makeZip(other, {{QStringLiteral("bazess.accdb"), database}});
            // The headers state 1000 bytes fewer or more than the entry really holds.
            declareSize(other, quint32(database.size() + (kind == QLatin1String("declares less") ? -1000 : 1000)));
            archive = other;
        } else if (kind == QLatin1String("wrong zipcrypto password")) {
            makeZip(other, {{QStringLiteral("bazess.accdb"), database, ZIP_EM_TRAD_PKWARE}});
            archive = other;
            password = QStringLiteral("1111");
        } else if (kind == QLatin1String("damaged database")) {
            // A database whose later pages are overwritten.
            QByteArray broken = database;
            // Everything after the first 4096 bytes is overwritten with a pattern, so the header
            // still looks like SQLite.
            for (qsizetype i = 4096; i < broken.size(); ++i)
                broken[i] = char(i * 7);
            makeZip(other, {{QStringLiteral("bazess.accdb"), broken}});
            archive = other;
        }
        // The file's bytes are taken just before the restore for the comparison after it.
        const QByteArray current = readAll(databaseFile());
        try {
            DatabaseRestore::restore(archive, databaseFile(), password);
            QFAIL("restore was not refused");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
            // The password, right or wrong, never appears in the message.
            QVERIFY(!e.text().contains(password));
        }
        QCOMPARE(readAll(databaseFile()), current);
        // A refused restore keeps no copy.
        QVERIFY(!QFileInfo::exists(DatabaseRestore::keptFile(databaseFile())));
        // The database folder holds nothing but the database: no temporary or log file is left.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("bazes")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"bazess.accdb"_s});
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"

#include "core/AppError.h"
#include "db/BackupSettings.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseRestore.h"

#include <QtTest>

#include <sqlite3.h>
#include <zip.h>

namespace
{
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A real SQLite database holding one marker row.
void makeDatabase(const QString &path, const QString &marker)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const QByteArray sql = QStringLiteral("create table tb_kf(kf double); create table m(t text);"
                                          "insert into m values('%1');")
                               .arg(marker)
                               .toUtf8();
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Writes an archive with plain entries (no password unless given).
void makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries, const char *password = nullptr)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(z);
    for (const auto &[name, data] : entries) {
        auto *copy = new QByteArray(data); // kept until zip_close
        zip_source_t *src = zip_source_buffer(z, copy->constData(), zip_uint64_t(copy->size()), 0);
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
        QVERIFY(i >= 0);
        if (password)
            zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, password);
    }
    QCOMPARE(zip_close(z), 0);
}
} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString startDir() const { return m_dir.path(); }
    QString databaseFile() const { return m_dir.filePath(QStringLiteral("bazes/bazess.accdb")); }

    QString backup(const QString &date, const QString &time, const QString &password = QStringLiteral("3791"))
    {
        DatabaseBackup backup(databaseFile(), password);
        backup.prepare();
        const QString archive = DatabaseBackup::archiveFile(startDir(), date, time);
        backup.write(archive);
        return archive;
    }

private Q_SLOTS:
    void init()
    {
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
        QCOMPARE(zip_get_num_entries(z, 0), zip_int64_t(1));
        zip_stat_t st;
        QCOMPARE(zip_stat_index(z, 0, 0, &st), 0);
        QCOMPARE(QString::fromUtf8(st.name), QStringLiteral("bazess.accdb"));
        QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
        QCOMPARE(st.encryption_method, zip_uint16_t(ZIP_EM_AES_256));
        QVERIFY(!zip_fopen_index(z, 0, 0)); // no password, no content
        zip_file_t *f = zip_fopen_index_encrypted(z, 0, 0, "3791");
        QVERIFY(f);
        QByteArray content(qsizetype(st.size), 0);
        QCOMPARE(zip_fread(f, content.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        zip_discard(z);
        QCOMPARE(content, readAll(databaseFile()));
    }

    void startsShareTheDayFolder()
    {
        backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        backup(QStringLiteral("14-12-26"), QStringLiteral("17 30 00"));
        backup(QStringLiteral("15-12-26"), QStringLiteral("08 00 00"));
        // A second start within the same second replaces that archive.
        backup(QStringLiteral("15-12-26"), QStringLiteral("08 00 00"));
        QDir arch(m_dir.filePath(QStringLiteral("Arch")));
        QCOMPARE(arch.entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"14-12-26", "15-12-26"}));
        QCOMPARE(QDir(arch.filePath(QStringLiteral("14-12-26"))).entryList(QDir::Files),
                 (QStringList{"09 05 07.zip", "17 30 00.zip"}));
        QCOMPARE(QDir(arch.filePath(QStringLiteral("15-12-26"))).entryList(QDir::Files), QStringList{"08 00 00.zip"});
    }

    void firstStartCreatesTheDatabase()
    {
        QFile::remove(databaseFile());
        DatabaseBackup withoutCreate(databaseFile(), QStringLiteral("3791"));
        QVERIFY_THROWS_EXCEPTION(AppError, withoutCreate.prepare());

        QString created;
        DatabaseBackup backup(databaseFile(), QStringLiteral("3791"));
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
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"), QStringLiteral("8642"));
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY(e.text().contains(QStringLiteral("09 05 07.zip")));
            QVERIFY(!e.text().contains(QStringLiteral("8642")));
        }
    }

    void passwordSetting()
    {
        const QString ini = BackupSettings::settingsFile(databaseFile());
        QFile::remove(ini);
        QCOMPARE(BackupSettings::archivePassword(databaseFile()), QStringLiteral("3791"));
        QVERIFY(QFileInfo::exists(ini)); // written so that it can be found and changed
        BackupSettings::setArchivePassword(databaseFile(), QStringLiteral("0042"));
        QCOMPARE(BackupSettings::archivePassword(databaseFile()), QStringLiteral("0042"));
        QVERIFY_THROWS_EXCEPTION(AppError, BackupSettings::setArchivePassword(databaseFile(), QStringLiteral("12345")));
        {
            QSettings raw(ini, QSettings::IniFormat);
            raw.setValue(QStringLiteral("archive/password"), QStringLiteral("12a4"));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, BackupSettings::archivePassword(databaseFile()));
    }

    void restoreWithTheRightPassword()
    {
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        const QByteArray archived = readAll(databaseFile());
        makeDatabase(databaseFile(), QStringLiteral("later"));
        const QByteArray later = readAll(databaseFile());

        const DatabaseRestore::Result result =
            DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(readAll(databaseFile()), archived);
        QCOMPARE(result.keptFile, DatabaseRestore::keptFile(databaseFile()));
        QCOMPARE(readAll(result.keptFile), later);
        QVERIFY(result.olderKeptFile.isEmpty());
        QCOMPARE(result.extracted, QStringList{databaseFile()});
        // No scratch folder is left behind.
        QCOMPARE(
            QDir(QFileInfo(databaseFile()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"bazess.accdb", "bazess_2.accdb"}));
    }

    void restoreKeepsEveryOlderCopy()
    {
        const QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        const QByteArray archived = readAll(databaseFile());
        const QString kept = DatabaseRestore::keptFile(databaseFile());
        makeDatabase(kept, QStringLiteral("kept before"));
        const QByteArray keptBefore = readAll(kept);
        makeDatabase(m_dir.filePath(QStringLiteral("bazes/bazess_2_1.accdb")), QStringLiteral("older still"));
        makeDatabase(databaseFile(), QStringLiteral("later"));
        const QByteArray later = readAll(databaseFile());

        const DatabaseRestore::Result result =
            DatabaseRestore::restore(archive, databaseFile(), QStringLiteral("3791"));
        QCOMPARE(readAll(databaseFile()), archived);
        QCOMPARE(readAll(kept), later);
        QCOMPARE(result.olderKeptFile, m_dir.filePath(QStringLiteral("bazes/bazess_2_2.accdb")));
        QCOMPARE(readAll(result.olderKeptFile), keptBefore);
        QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("bazes/bazess_2_1.accdb"))));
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
        QTest::newRow("entry outside the folder") << "escape"
                                                  << "недопустимое имя файла";
        QTest::newRow("bad data") << "bad data"
                                  << "архив повреждён";
    }
    void refusedRestoreChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString archive = backup(QStringLiteral("14-12-26"), QStringLiteral("09 05 07"));
        QString password = QStringLiteral("3791");
        const QString other = m_dir.filePath(QStringLiteral("other.zip"));
        if (kind == QLatin1String("wrong password")) {
            password = QStringLiteral("1111");
        } else if (kind == QLatin1String("damaged") || kind == QLatin1String("not a zip")) {
            QByteArray bytes = readAll(archive);
            bytes = kind == QLatin1String("damaged") ? bytes.left(bytes.size() / 2) : QByteArray("plain text");
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            archive = other;
        } else if (kind == QLatin1String("other entry")) {
            makeZip(other, {{QStringLiteral("baza.accdb"), readAll(databaseFile())}}, "3791");
            archive = other;
        } else if (kind == QLatin1String("escape")) {
            makeZip(other, {{QStringLiteral("bazess.accdb"), "x"}, {QStringLiteral("../evil.txt"), "x"}}, "3791");
            archive = other;
        } else if (kind == QLatin1String("bad data")) {
            // A stored entry whose CRC does not match its bytes.
            makeZip(other, {{QStringLiteral("bazess.accdb"), QByteArray(5000, 'a')}});
            QByteArray bytes = readAll(other);
            const qsizetype at = bytes.indexOf(QByteArray(100, 'a'));
            if (at >= 0)
                bytes[at] = 'b';
            else
                bytes[bytes.indexOf("PK\x01\x02") - 20] ^= 0x55; // deflated: spoil the data
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            archive = other;
        }
        const QByteArray current = readAll(databaseFile());
        try {
            DatabaseRestore::restore(archive, databaseFile(), password);
            QFAIL("restore was not refused");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
            QVERIFY(!e.text().contains(password));
        }
        QCOMPARE(readAll(databaseFile()), current);
        QVERIFY(!QFileInfo::exists(DatabaseRestore::keptFile(databaseFile())));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("evil.txt"))));
        QCOMPARE(
            QDir(m_dir.filePath(QStringLiteral("bazes"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"

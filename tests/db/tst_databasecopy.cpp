#include "BothEngines.h"
#include "EveryTable.h"
#include "db/BackupSettings.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseCopy.h"
#include "db/DatabaseLocation.h"
#include "db/DatabaseRestore.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Copying the program's database between a file and a server, both ways, and
// the archives of a database on a server: every row of every table arrives as
// it was stored, and a copy that fails leaves its target as it was.
class TestDatabaseCopy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyKeepsEveryRow_data();
    void copyKeepsEveryRow();
    void largeTableGoesOverInBatches_data();
    void largeTableGoesOverInBatches();
    void targetWithRowsIsRefused_data();
    void targetWithRowsIsRefused();
    void failedReplaceLeavesTheTargetAsItWas_data();
    void failedReplaceLeavesTheTargetAsItWas();
    void rowTheServerRefusesLeavesItAsItWas();
    void oneDatabaseIsNoCopy_data();
    void oneDatabaseIsNoCopy();
    void missingSourceFileIsRefused();
    void serverArchiveRestoresToBothEngines();
    void refusedArchiveLeavesTheServerAsItWas();
    void startArchiveIsOffForAServer();

private:
    void addDirections();
    // A new, empty database on a server or in a file.
    std::unique_ptr<Database> emptyDatabase(bool onServer);

    QTemporaryDir m_dir;
};

namespace
{
using EveryTable::dump;
using EveryTable::fill;
using Dump = EveryTable::Dump;

QString name(const Database &database)
{
    const DatabaseLocation location = database.location();
    return location.server ? location.server->shown() : location.file;
}
} // namespace

std::unique_ptr<Database> TestDatabaseCopy::emptyDatabase(bool onServer)
{
    auto database = std::make_unique<Database>();
    BothEngines::openEmpty(*database, m_dir, onServer);
    return database;
}

void TestDatabaseCopy::addDirections()
{
    QTest::addColumn<bool>("fromServer");
    QTest::addColumn<bool>("toServer");
    QTest::newRow("file to server") << false << true;
    QTest::newRow("server to file") << true << false;
    QTest::newRow("file to file") << false << false;
    QTest::newRow("server to server") << true << true;
}

void TestDatabaseCopy::copyKeepsEveryRow_data()
{
    addDirections();
}

void TestDatabaseCopy::copyKeepsEveryRow()
{
    QFETCH(bool, fromServer);
    QFETCH(bool, toServer);
    const auto source = emptyDatabase(fromServer);
    fill(*source);
    const auto target = emptyDatabase(toServer);
    QStringList progress;
    const QList<DatabaseCopy::Copied> copied =
        DatabaseCopy::copy(source->location(), target->location(), DatabaseCopy::Target::MustBeEmpty,
                           [&](const QString &table, qint64 done, qint64 rows) {
                               progress << u"%1 %2/%3"_s.arg(table).arg(done).arg(rows);
                           });
    QCOMPARE(dump(*target), dump(*source));
    QStringList counts;
    for (const DatabaseCopy::Copied &table : copied)
        counts << u"%1 %2"_s.arg(table.table).arg(table.rows);
    QCOMPARE(counts, (QStringList{u"tb_zn 2"_s, u"tb_z 2"_s, u"tb_ch 3"_s, u"tb_pr 2"_s, u"tb_k 1"_s, u"tb_kf 1"_s,
                                  u"tb_type 1"_s, u"tb_write 1"_s, u"tb_write_pr 1"_s}));
    QVERIFY(progress.contains(u"tb_ch 0/3"_s));
    QVERIFY(progress.contains(u"tb_ch 3/3"_s));
    // A row added afterwards gets a key after the copied ones.
    target->exec(u"INSERT INTO tb_z (zn, z) VALUES ('SN1', 3)"_s);
    Statement key(*target, u"SELECT id_zn FROM tb_z WHERE z = 3"_s);
    QVERIFY(key.step());
    QVERIFY2(key.integer(0) > 40, qPrintable(QString::number(key.integer(0))));
}

void TestDatabaseCopy::largeTableGoesOverInBatches_data()
{
    addDirections();
}

// More rows than one read and one insert take, with a last group that is not full.
void TestDatabaseCopy::largeTableGoesOverInBatches()
{
    QFETCH(bool, fromServer);
    QFETCH(bool, toServer);
    const auto source = emptyDatabase(fromServer);
    constexpr int Rows = 8123;
    {
        Transaction transaction(*source);
        Statement insert(*source,
                         u"INSERT INTO tb_pr (pr, di_chek, qty_pr, name_pr, zn) VALUES (?1, ?2, ?3, ?4, 'SN1')"_s);
        for (int i = 0; i < Rows; ++i) {
            insert.bindAt(1, qint64(i * 3 + 1));
            insert.bindAt(2, qint64(i / 7));
            insert.bindAt(3, i / 3.0);
            insert.bindAt(4, u"Товар №%1"_s.arg(i));
            insert.run();
            insert.reset();
        }
        transaction.commit();
    }
    const auto target = emptyDatabase(toServer);
    qint64 lastReported = 0;
    const QList<DatabaseCopy::Copied> copied = DatabaseCopy::copy(*source, *target, DatabaseCopy::Target::MustBeEmpty,
                                                                  [&](const QString &table, qint64 done, qint64) {
                                                                      if (table == "tb_pr"_L1)
                                                                          lastReported = done;
                                                                  });
    QCOMPARE(lastReported, Rows);
    QCOMPARE(copied.at(3).rows, Rows);
    QCOMPARE(dump(*target), dump(*source));
}

void TestDatabaseCopy::targetWithRowsIsRefused_data()
{
    QTest::addColumn<bool>("toServer");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestDatabaseCopy::targetWithRowsIsRefused()
{
    QFETCH(bool, toServer);
    const auto source = emptyDatabase(!toServer);
    fill(*source);
    const auto target = emptyDatabase(toServer);
    target->exec(u"INSERT INTO tb_type (type) VALUES ('своё')"_s);
    const Dump before = dump(*target);
    try {
        DatabaseCopy::copy(*source, *target, DatabaseCopy::Target::MustBeEmpty);
        QFAIL("a target with rows was filled");
    } catch (const DatabaseCopy::TargetNotEmpty &e) {
        QCOMPARE(e.text(),
                 u"Копирование не выполнено: в базе данных %1 уже есть данные (таблица tb_type)"_s.arg(name(*target)));
    }
    QCOMPARE(dump(*target), before);
    // Asked to replace, its rows go.
    DatabaseCopy::copy(*source, *target, DatabaseCopy::Target::Replace);
    QCOMPARE(dump(*target), dump(*source));
}

void TestDatabaseCopy::failedReplaceLeavesTheTargetAsItWas_data()
{
    targetWithRowsIsRefused_data();
}

// The last table cannot take a row: everything the copy deleted and wrote
// before it is undone.
void TestDatabaseCopy::failedReplaceLeavesTheTargetAsItWas()
{
    QFETCH(bool, toServer);
    const auto source = emptyDatabase(!toServer);
    fill(*source);
    const auto target = emptyDatabase(toServer);
    if (toServer) {
        target->exec(u"ALTER TABLE tb_write_pr ADD CONSTRAINT small_keys CHECK (id_write_pr < 10)"_s);
    } else {
        target->exec(u"DROP TABLE tb_write_pr"_s);
        target->exec(u"CREATE TABLE tb_write_pr (id_write_pr INTEGER PRIMARY KEY AUTOINCREMENT, id_write INTEGER,"
                     " code_pr VARCHAR(32), name_pr VARCHAR(128), state VARCHAR(20), field VARCHAR(20),"
                     " old_value VARCHAR(255), new_value VARCHAR(255), refused VARCHAR(32),"
                     " CHECK (id_write_pr < 10))"_s);
    }
    target->exec(u"INSERT INTO tb_zn (zn, ip, pass) VALUES ('OLD1', '10.0.0.9', '1')"_s);
    target->exec(u"INSERT INTO tb_z (zn, z, STax0) VALUES ('OLD1', 7, '1.00')"_s);
    target->exec(u"INSERT INTO tb_write_pr (id_write_pr, code_pr) VALUES (1, '77')"_s);
    const Dump before = dump(*target);
    try {
        DatabaseCopy::copy(*source, *target, DatabaseCopy::Target::Replace);
        QFAIL("a row the target refuses was taken");
    } catch (const AppError &e) {
        QVERIFY2(e.text().startsWith(u"Копирование не выполнено: таблица tb_write_pr не скопирована, база данных "_s +
                                     name(*target) + u" оставлена без изменений\n"_s),
                 qPrintable(e.text()));
    }
    QCOMPARE(dump(*target), before);
    QVERIFY(!target->inTransaction());
}

// An amount that is no number fits a file's text column, not the server's numeric one.
void TestDatabaseCopy::rowTheServerRefusesLeavesItAsItWas()
{
    const auto source = emptyDatabase(false);
    fill(*source);
    source->exec(u"UPDATE tb_ch SET sum_ch = 'сорок' WHERE id_ch = 77"_s);
    const auto target = emptyDatabase(true);
    target->exec(u"INSERT INTO tb_type (type) VALUES ('своё')"_s);
    const Dump before = dump(*target);
    QVERIFY_THROWS_EXCEPTION(AppError, DatabaseCopy::copy(*source, *target, DatabaseCopy::Target::Replace));
    QCOMPARE(dump(*target), before);
}

void TestDatabaseCopy::oneDatabaseIsNoCopy_data()
{
    targetWithRowsIsRefused_data();
}

void TestDatabaseCopy::oneDatabaseIsNoCopy()
{
    QFETCH(bool, toServer);
    const auto database = emptyDatabase(toServer);
    fill(*database);
    const Dump before = dump(*database);
    QVERIFY_THROWS_EXCEPTION(
        AppError, DatabaseCopy::copy(database->location(), database->location(), DatabaseCopy::Target::Replace));
    Database other;
    database->location().open(other);
    QVERIFY_THROWS_EXCEPTION(AppError, DatabaseCopy::copy(other, *database, DatabaseCopy::Target::Replace));
    QCOMPARE(dump(*database), before);
}

void TestDatabaseCopy::missingSourceFileIsRefused()
{
    const QString missing = m_dir.filePath(u"missing.accdb"_s);
    const QString target = m_dir.filePath(u"never-made.accdb"_s);
    try {
        DatabaseCopy::copy(DatabaseLocation(missing), DatabaseLocation(target), DatabaseCopy::Target::MustBeEmpty);
        QFAIL("a missing file was copied");
    } catch (const AppError &e) {
        QCOMPARE(e.text(), u"Копирование не выполнено: нет файла базы данных "_s + missing);
    }
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!QFile::exists(target));
}

// An archive of a server holds a database file: it restores into a file and
// into another server with every row.
void TestDatabaseCopy::serverArchiveRestoresToBothEngines()
{
    const auto server = emptyDatabase(true);
    fill(*server);
    const Dump stored = dump(*server);
    const QString settingsFile = m_dir.filePath(u"settings/bazess.accdb"_s);
    const QString archive = DatabaseBackup::backUp(*server->location().server, settingsFile, m_dir.path(),
                                                   QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
    QCOMPARE(archive, m_dir.filePath(u"Arch/14-12-26/09 05 07.zip"_s));
    // Nothing of the copy stays beside the archive.
    QCOMPARE(QDir(m_dir.filePath(u"Arch/14-12-26"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"09 05 07.zip"_s});
    // The settings' file holds no database: only the server was read.
    QVERIFY(!QFile::exists(settingsFile));
    const QString password = BackupSettings::archivePassword(settingsFile);

    const QString file = m_dir.filePath(u"restored/bazess.accdb"_s);
    DatabaseRestore::restore(archive, file, password);
    Database restored;
    restored.open(file);
    QCOMPARE(dump(restored), stored);

    const auto other = emptyDatabase(true);
    other->exec(u"INSERT INTO tb_zn (zn, ip, pass) VALUES ('OLD1', '10.0.0.9', '1')"_s);
    const QList<DatabaseCopy::Copied> copied =
        DatabaseRestore::restore(archive, *other->location().server, settingsFile, password);
    QCOMPARE(copied.size(), Schema::tables().size());
    QCOMPARE(dump(*other), stored);
}

void TestDatabaseCopy::refusedArchiveLeavesTheServerAsItWas()
{
    const auto server = emptyDatabase(true);
    fill(*server);
    const QString settingsFile = m_dir.filePath(u"refused/bazess.accdb"_s);
    const QString archive = DatabaseBackup::backUp(*server->location().server, settingsFile, m_dir.path(),
                                                   QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));
    const auto target = emptyDatabase(true);
    target->exec(u"INSERT INTO tb_zn (zn, ip, pass) VALUES ('OLD1', '10.0.0.9', '1')"_s);
    const Dump before = dump(*target);
    const QDir folder(m_dir.filePath(u"refused"_s));
    QVERIFY(folder.mkpath(u"."_s));
    const QString notAnArchive = folder.filePath(u"not-an-archive.zip"_s);
    QFile plain(notAnArchive);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("PK\x03\x04 not really");
    plain.close();
    const auto files = [&folder] { return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    const QStringList filesBefore = files();
    const ServerUrl url = *target->location().server;
    for (const auto &[file, password] : {std::pair(archive, u"0000"_s), std::pair(notAnArchive, u"3791"_s)}) {
        try {
            DatabaseRestore::restore(file, url, settingsFile, password);
            QFAIL("a refused archive was restored");
        } catch (const AppError &e) {
            QVERIFY2(e.text().startsWith(u"База данных не восстановлена: "_s), qPrintable(e.text()));
            QVERIFY2(e.text().contains(u"\nТекущая база данных оставлена без изменений."_s), qPrintable(e.text()));
        }
        QCOMPARE(dump(*target), before);
    }
    // Nothing unpacked is left behind.
    QCOMPARE(files(), filesBefore);
}

void TestDatabaseCopy::startArchiveIsOffForAServer()
{
    QCOMPARE(DatabaseBackup::startArchiveOffNote(std::nullopt), QString());
    const QString note =
        DatabaseBackup::startArchiveOffNote(ServerUrl::parse(u"postgresql://shop:hidden-9@db.example:5433/orneta"_s));
    QCOMPARE(note, u"Архивирование при запуске выключено: база данных на сервере postgresql://shop@db.example:5433/"
                   "orneta, её сохраняют резервные копии сервера"_s);
}

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"

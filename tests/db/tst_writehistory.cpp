/*
 * Tests that writes to a register are kept in the write history and read back: an entry with its
 * lines is stored and listed per register serial, and listing can be narrowed to a period. Each
 * test builds a fresh database in a temporary folder. The global data from BothEngines runs every
 * test once per engine, and the tests that build or lock a file skip on the server engine. Two
 * tests use threads: in one, several openers bring the same older file up to date at once; in the
 * other, a history write waits behind another connection's open transaction.
 */
#include "BothEngines.h"
#include "db/Database.h"
#include "db/DatabaseRebuild.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/repositories/RegisterRepository.h"
#include "db/repositories/WriteHistoryRepository.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{
// Only the serial and the moment vary between entries; storedAndReadBack checks the fixed source
// and counts field by field.
WriteHistoryEntry entryAt(const QString &zn, const QDateTime &moment)
{
    WriteHistoryEntry e;
    e.zn = zn;
    e.moment = moment;
    e.source = u"/srv/goods.csv"_s;
    e.changedOnly = true;
    e.sent = 2;
    e.unchanged = 9998;
    return e;
}

// The three lines cover a changed field, a new goods with a refused column, and an unchanged goods
// with every optional value blank.
const QList<WriteHistoryLine> Lines = {
    {u"5"_s, u"Сир"_s, u"изменён"_s, u"Price"_s, u"12.5"_s, u"13.00"_s, QString()},
    {u"7"_s, u"Масло"_s, u"новый"_s, u"Name"_s, QString(), u"Масло"_s, u"Tax"_s},
    {u"9"_s, u"Хліб"_s, u"без изменений"_s, QString(), QString(), QString(), QString()},
};

// A database file of the first schema version, as builds before the history made it.
void makeFirstVersionFile(const QString &path)
{
    // The file is written with the raw sqlite3 API, so only the first migration's statements run.
    // The AB1 register row is what olderFileGetsTheHistory expects to survive.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QStringList statements = Schema::migrations().first();
    statements << u"INSERT INTO tb_zn (zn, ip, pass) VALUES ('AB1', '127.0.0.1', 'p')"_s
               << u"PRAGMA user_version = 1"_s;
    for (const QString &sql : statements)
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}
} // namespace

class TestWriteHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every slot of this class runs once for each engine row added here.
    void initTestCase_data() { BothEngines::addEngines(); }
    void storedAndReadBack();
    void writesOfAPeriod_data();
    void writesOfAPeriod();
    void olderFileGetsTheHistory_data();
    void olderFileGetsTheHistory();
    void olderFileOpenedBySeveralAtOnce();
    void writtenBesideAnotherWriter();
};

void TestWriteHistory::storedAndReadBack()
{
    QTemporaryDir dir;
    Database db;
    BothEngines::openEmpty(db, dir);
    WriteHistoryRepository history(db);
    const QDateTime moment(QDate(2026, 3, 3), QTime(10, 15, 2));
    // add returns the new write's key, which must come back as the id of the write read back.
    const qint64 id = history.add(entryAt(u"SN1"_s, moment), Lines);
    const QList<WriteHistoryEntry> writes = history.writes(u"SN1"_s);
    QCOMPARE(writes.size(), 1);
    const WriteHistoryEntry &w = writes.first();
    QCOMPARE(w.id, id);
    QCOMPARE(w.zn, u"SN1"_s);
    // The moment has seconds, so this also checks that seconds are kept.
    QCOMPARE(w.moment, moment);
    QCOMPARE(w.source, u"/srv/goods.csv"_s);
    QVERIFY(w.changedOnly);
    QCOMPARE(w.sent, 2);
    QCOMPARE(w.unchanged, 9998);
    const QList<WriteHistoryLine> lines = history.lines(id);
    QCOMPARE(lines.size(), Lines.size());
    // The lines must come back in the order they were given.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines.at(i).code, Lines.at(i).code);
        QCOMPARE(lines.at(i).name, Lines.at(i).name);
        QCOMPARE(lines.at(i).state, Lines.at(i).state);
        QCOMPARE(lines.at(i).field, Lines.at(i).field);
        QCOMPARE(lines.at(i).oldValue, Lines.at(i).oldValue);
        QCOMPARE(lines.at(i).newValue, Lines.at(i).newValue);
        QCOMPARE(lines.at(i).refused, Lines.at(i).refused);
    }
    // Writes are listed per serial, so nothing is stored under SN2.
    QVERIFY(history.writes(u"SN2"_s).isEmpty());
    // Each write has a key of its own.
    QVERIFY(history.add(entryAt(u"SN1"_s, moment), {}) != id);
    QCOMPARE(history.writes(u"SN1"_s).size(), 2);
}

void TestWriteHistory::writesOfAPeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("days"); // of the writes given, oldest first
    // A null QDate leaves that end of the period open. With both ends open, the list holds all
    // four SN1 writes and none of SN2's.
    QTest::newRow("everything") << QDate() << QDate() << QList<int>{2, 3, 3, 4};
    // With the same day at both ends, the list includes 00:00:00 and 23:59:59, so the upper bound
    // covers the whole day.
    QTest::newRow("one day, both ends of it") << QDate(2026, 3, 3) << QDate(2026, 3, 3) << QList<int>{3, 3};
    QTest::newRow("from a day on") << QDate(2026, 3, 4) << QDate() << QList<int>{4};
    QTest::newRow("up to a day") << QDate() << QDate(2026, 3, 2) << QList<int>{2};
    QTest::newRow("none") << QDate(2026, 3, 5) << QDate(2026, 3, 9) << QList<int>{};
}

void TestWriteHistory::writesOfAPeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, days);
    QTemporaryDir dir;
    Database db;
    BothEngines::openEmpty(db, dir);
    WriteHistoryRepository history(db);
    // Added out of order: the list comes by the moment.
    history.add(entryAt(u"SN1"_s, QDateTime(QDate(2026, 3, 4), QTime(0, 0, 0))), {});
    history.add(entryAt(u"SN1"_s, QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59))), {});
    history.add(entryAt(u"SN1"_s, QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0))), {});
    history.add(entryAt(u"SN1"_s, QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0))), {});
    // This write is for another serial and falls on the 3rd. If it leaked in, the one-day row
    // would find three writes.
    history.add(entryAt(u"SN2"_s, QDateTime(QDate(2026, 3, 3), QTime(9, 0, 0))), {});
    QList<int> found;
    for (const WriteHistoryEntry &w : history.writes(u"SN1"_s, from, to))
        found << w.moment.date().day();
    QCOMPARE(found, days);
}

void TestWriteHistory::olderFileGetsTheHistory_data()
{
    QTest::addColumn<bool>("restored");
    QTest::newRow("opened") << false;
    QTest::newRow("restored from an archive") << true;
}

// A file of a build before the history, opened or restored from an archive,
// keeps its rows and gains the history's tables.
void TestWriteHistory::olderFileGetsTheHistory()
{
    // The older file is built on disk through the sqlite3 API, so only the file engine takes part.
    if (BothEngines::onServer())
        QSKIP("files of older builds");
    QFETCH(bool, restored);
    QTemporaryDir dir;
    QString path = dir.filePath(u"bazess.accdb"_s);
    makeFirstVersionFile(path);
    if (restored) {
        const QString fresh = dir.filePath(u"restored.accdb"_s);
        // Once restored, the test opens the rebuilt file instead of the one first written.
        DatabaseRebuild::rebuild(path, fresh);
        path = fresh;
    }
    Database db;
    db.open(path);
    // value(0) gives a default entry on an empty list, so a lost row fails the comparison rather
    // than crashing.
    QCOMPARE(RegisterRepository(db).all().value(0).zn, u"AB1"_s);
    WriteHistoryRepository history(db);
    // This add succeeds only if opening gave the file the history's tables.
    history.add(entryAt(u"AB1"_s, QDateTime::currentDateTime()), Lines);
    QCOMPARE(history.writes(u"AB1"_s).size(), 1);
}

// Programs started at once on a file of an older build: one brings it up to
// date, the others wait and find it done; none fails.
void TestWriteHistory::olderFileOpenedBySeveralAtOnce()
{
    if (BothEngines::onServer())
        QSKIP("files of older builds");
    constexpr int Openers = 4;
    // Ten rounds, each on a fresh file, give the race more chances to show.
    for (int round = 0; round < 10; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bazess.accdb"_s);
        makeFirstVersionFile(path);
        // Each thread writes only its own slot, so no lock is needed; an empty slot means that
        // opener succeeded.
        QString failures[Openers];
        std::atomic_int ready{0};
        std::vector<std::thread> openers;
        for (int i = 0; i < Openers; ++i)
            openers.emplace_back([&path, &failures, &ready, i] {
                // All start together, as far as threads can.
                ++ready;
                // Each thread spins until all four have counted themselves in, so the opens start
                // as close together as possible.
                while (ready.load() < Openers)
                    std::this_thread::yield();
                try {
                    Database db;
                    db.open(path);
                } catch (const DbError &e) {
                    failures[i] = e.text();
                }
            });
        // The threads are joined before the failures are read.
        for (std::thread &t : openers)
            t.join();
        // Comparing with an empty string puts the error text into the failure message.
        for (const QString &failure : failures)
            QCOMPARE(failure, QString());
    }
}

// A write of the history waits for another connection's transaction instead of failing.
void TestWriteHistory::writtenBesideAnotherWriter()
{
    if (BothEngines::onServer())
        QSKIP("the file's write lock");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bazess.accdb"_s);
    Database other;
    other.open(path);
    // BEGIN IMMEDIATE takes the write lock at once. The insert then keeps a change pending until
    // the commit.
    other.exec(u"BEGIN IMMEDIATE"_s);
    other.exec(u"INSERT INTO tb_type (type) VALUES ('x')"_s);
    std::thread writer([&path] {
        Database db;
        db.open(path);
        // This add can finish only once the other connection's transaction ends.
        WriteHistoryRepository(db).add(entryAt(u"SN1"_s, QDateTime::currentDateTime()), Lines);
    });
    // The pause gives the writer time to reach the lock. If it got there after the commit, the
    // test would pass without any waiting.
    QThread::msleep(300);
    other.commit();
    writer.join();
    QCOMPARE(WriteHistoryRepository(other).writes(u"SN1"_s).size(), 1);
    // All three lines reach the file, as the other connection sees after the join.
    QCOMPARE(WriteHistoryRepository(other).lines(WriteHistoryRepository(other).writes(u"SN1"_s).first().id).size(), 3);
}

QTEST_GUILESS_MAIN(TestWriteHistory)
#include "tst_writehistory.moc"

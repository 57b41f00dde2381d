#include "BothEngines.h"
#include "db/RegisterDownloadLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

using namespace Qt::StringLiterals;

// The per-register lock of journal downloads, on real lock files and on the
// throwaway database server.
class TestDownloadLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A second holder of one register's lock is refused, in the same thread
    // (two opened files, two connections to the server) and in another; other
    // registers and other databases are free; unlocking, or the end of the
    // holder, frees it.
    void excludesEveryOtherHolder_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void excludesEveryOtherHolder()
    {
        QFETCH(bool, onServer);
        QTemporaryDir dir;
        auto location = [&](const QString &file) {
            return onServer ? DatabaseLocation(ServerUrl::parse(BothEngines::emptyServerDatabase()))
                            : DatabaseLocation(dir.filePath(file));
        };
        const DatabaseLocation database = location(u"bazess.accdb"_s);
        auto first = std::make_unique<RegisterDownloadLock>(database, u"SM4101000001"_s);
        RegisterDownloadLock second(database, u"SM4101000001"_s);
        RegisterDownloadLock other(database, u"SM4101000002"_s);
        RegisterDownloadLock elsewhere(location(u"copy/bazess.accdb"_s), u"SM4101000001"_s);
        QVERIFY(first->tryLock());
        QVERIFY(first->isLocked());
        QVERIFY(!second.tryLock());
        QVERIFY(!second.isLocked());
        bool fromAnotherThread = true;
        std::thread([&] { fromAnotherThread = RegisterDownloadLock(database, u"SM4101000001"_s).tryLock(); }).join();
        QVERIFY(!fromAnotherThread);
        QVERIFY(other.tryLock());
        QVERIFY(elsewhere.tryLock());

        first->unlock();
        QVERIFY(second.tryLock());
        second.unlock();
        QVERIFY(first->tryLock());
        first.reset();
        QVERIFY(second.tryLock());
    }

    // Whatever a serial number holds, its lock file is a plain file in the
    // folder beside the database, and each serial gets a file of its own.
    void serialNumbersNameNoPath_data()
    {
        QTest::addColumn<QString>("zn");
        QTest::newRow("cyrillic") << u"ПН4000000111"_s;
        QTest::newRow("parent folder") << u"../../etc/passwd"_s;
        QTest::newRow("separators") << u"A/B\\C:D"_s;
        QTest::newRow("empty") << QString();
    }
    void serialNumbersNameNoPath()
    {
        QFETCH(QString, zn);
        QTemporaryDir dir;
        const QString database = dir.filePath(u"bazess.accdb"_s);
        RegisterDownloadLock lock(database, zn);
        QVERIFY(lock.tryLock());
        const QString file = RegisterDownloadLock::lockFile(database, zn);
        QCOMPARE(QFileInfo(file).absolutePath(), dir.filePath(u"bazess.accdb-locks"_s));
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(file != RegisterDownloadLock::lockFile(database, zn + u"1"_s));
        QCOMPARE(QDir(dir.filePath(u"bazess.accdb-locks"_s)).entryList(QDir::Files).size(), 1);
    }

    // The same database reached through a symbolic link shares its locks.
    void linkedDatabaseSharesTheLock()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(u"bazess.accdb"_s);
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString link = dir.filePath(u"link.accdb"_s);
        QVERIFY(QFile::link(database, link));
        RegisterDownloadLock direct(database, u"AB1"_s), linked(link, u"AB1"_s);
        QVERIFY(direct.tryLock());
        QVERIFY(!linked.tryLock());
    }
};

QTEST_GUILESS_MAIN(TestDownloadLock)
#include "tst_downloadlock.moc"

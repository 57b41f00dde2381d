/*
 * Tests OutputFile, which writes a file to a path the user chose through open, write and commit.
 * The tests check that a new file gets the mode the umask allows and that a replaced file keeps
 * its own mode. A symbolic link at the target is replaced rather than written through, and the
 * protected database is refused by whatever path reaches it. A file that is never committed leaves
 * the old one as it was, and bad targets or a full disk give a message saying why. One temporary
 * folder holds a 'bazes' subfolder with the database, protected once in initTestCase; init empties
 * everything else before each test.
 */
#include "core/OutputFile.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file and an empty one compare the
    // same.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

mode_t modeOf(const QString &path)
{
    struct stat info {
    };
    // The 07777 mask keeps the permission bits plus setuid, setgid and sticky. A failed stat gives
    // 0, which matches none of the modes the tests expect.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool save(const QString &target, const QByteArray &bytes, QString *error)
{
    OutputFile file(target);
    // The && chain stops at the first step that returns false, so a failed open never writes and a
    // failed write never commits.
    const bool saved = file.open() && file.write(bytes) && file.commit();
    *error = file.errorString();
    // errorString is read after every outcome, so a successful save still hands back whatever text
    // the object holds then.
    return saved;
}
} // namespace

// Files written where the user says: never through a link, never over the
// database, never half.
class TestOutputFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString database() const { return path(u"bazes/bazess.accdb"_s); }
    QStringList entries() const
    {
        // Hidden and system entries are listed too, so a dot-named temporary file left behind by a
        // save shows up in the comparisons.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ::umask(022);
        // With the umask of 022 set just above, a new file gets 0666 & ~022 = 0644, the mode
        // newFileGetsTheUsualPermissions expects.
        QDir().mkpath(path(u"bazes"_s));
        writeFile(database(), "the database");
        // The database is protected once for the whole run. It stays in 'bazes', the one entry
        // init keeps.
        OutputFile::protect(database());
    }
    void init()
    {
        // Every other top-level entry is removed before each test, including the links some tests
        // plant. QFile::remove does not delete folders, so a test that leaves a folder here other
        // than 'bazes' makes the next init fail.
        for (const QString &name : entries())
            if (name != QLatin1String("bazes"))
                QVERIFY(QFile::remove(path(name)));
    }

    void newFileGetsTheUsualPermissions()
    {
        QString error;
        QVERIFY2(save(path(u"out.csv"_s), "a;b\r\n", &error), qPrintable(error));
        QCOMPARE(contents(path(u"out.csv"_s)), QByteArray("a;b\r\n"));
        QCOMPARE(modeOf(path(u"out.csv"_s)), mode_t(0644));
        // Only 'bazes' and the target are present, so the commit left no temporary file beside the
        // target.
        QCOMPARE(entries(), (QStringList{u"bazes"_s, u"out.csv"_s}));
    }

    void replacedFileKeepsItsPermissions()
    {
        writeFile(path(u"out.csv"_s), "old");
        // 0640 differs from the 0644 a new file would get, so a matching mode after the save can
        // only come from the replaced file.
        QVERIFY(::chmod(QFile::encodeName(path(u"out.csv"_s)).constData(), 0640) == 0);
        QString error;
        QVERIFY2(save(path(u"out.csv"_s), "new", &error), qPrintable(error));
        QCOMPARE(contents(path(u"out.csv"_s)), QByteArray("new"));
        QCOMPARE(modeOf(path(u"out.csv"_s)), mode_t(0640));
    }

    // A link planted under the chosen name is replaced by the file; what it
    // pointed to stays as it was.
    void linkIsReplacedNotWrittenThrough()
    {
        writeFile(path(u"victim.txt"_s), "keep me");
        QVERIFY(QFile::link(path(u"victim.txt"_s), path(u"out.csv"_s)));
        QString error;
        QVERIFY2(save(path(u"out.csv"_s), "export", &error), qPrintable(error));
        QVERIFY(!QFileInfo(path(u"out.csv"_s)).isSymLink());
        QCOMPARE(contents(path(u"out.csv"_s)), QByteArray("export"));
        QCOMPARE(contents(path(u"victim.txt"_s)), QByteArray("keep me"));
    }

    // The database, however it is reached, is never a target.
    void databaseIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("make"); // how the target leads to the database
        // An empty make means the path names the database by itself. 'another spelling' reaches it
        // through '..' and '.' components.
        QTest::newRow("its own name") << "bazes/bazess.accdb"
                                      << "";
        QTest::newRow("another spelling") << "bazes/../bazes/./bazess.accdb"
                                          << "";
        QTest::newRow("symbolic link") << "journal.xlsx"
                                       << "symlink";
        QTest::newRow("hard link") << "journal.xlsx"
                                   << "hardlink";
        QTest::newRow("linked folder") << "share/bazess.accdb"
                                       << "folder";
    }
    void databaseIsRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, make);
        // Each branch plants its route before the save. It makes a symbolic link named
        // journal.xlsx, a hard link sharing the database's inode, or a link 'share' to the bazes
        // folder, so that share/bazess.accdb is the database itself.
        if (make == QLatin1String("symlink"))
            QVERIFY(QFile::link(database(), path(target)));
        else if (make == QLatin1String("hardlink"))
            QVERIFY(::link(QFile::encodeName(database()).constData(), QFile::encodeName(path(target)).constData()) ==
                    0);
        else if (make == QLatin1String("folder"))
            QVERIFY(QFile::link(path(u"bazes"_s), path(u"share"_s)));
        QString error;
        QVERIFY(!save(path(target), "workbook", &error));
        // Only the start of the message is checked. It must be the same for every route to the
        // database.
        QVERIFY2(error.startsWith(u"это файл базы данных программы"_s), qPrintable(error));
        QCOMPARE(contents(database()), QByteArray("the database"));
        // Besides keeping its contents, the bazes folder must hold no temporary file next to the
        // database.
        QCOMPARE(QDir(path(u"bazes"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"bazess.accdb"_s});
    }

    // Nothing is left under any name when the file is not completed.
    void abandonedFileLeavesNothing()
    {
        writeFile(path(u"out.csv"_s), "old");
        {
            // The object is destroyed at the end of this block after a write but without commit.
            // The checks that follow expect the old contents and no extra entry.
            OutputFile file(path(u"out.csv"_s));
            QVERIFY(file.open());
            QVERIFY(file.write("half"));
        }
        QCOMPARE(contents(path(u"out.csv"_s)), QByteArray("old"));
        QCOMPARE(entries(), (QStringList{u"bazes"_s, u"out.csv"_s}));
    }

    void unusableTargetsSayWhy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no folder") << "missing/out.csv"
                                   << "папки";
        // 'bazes' exists as a folder, so it can name no file.
        QTest::newRow("a folder") << "bazes"
                                  << "это папка";
        // The trailing separator leaves the path with no file name at all.
        QTest::newRow("no name") << "missing/"
                                 << "не указано имя файла";
    }
    void unusableTargetsSayWhy()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!save(path(target), "x", &error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
    }

    // /dev/full fails every write as a full disk does.
    void fullDiskIsNamed()
    {
        QFile full(u"/dev/full"_s);
        // Unbuffered makes each write reach the device at once, so the failure shows in the return
        // value of this call rather than later at close.
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        QVERIFY(full.write(QByteArray(4096, 'x')) < 0);
        // For a full disk writeFailure gives two lines. The first is fixed; the second only has to
        // be non-empty.
        const QStringList lines = OutputFile::writeFailure(full).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), u"на диске нет места"_s);
        QVERIFY(!lines.at(1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"

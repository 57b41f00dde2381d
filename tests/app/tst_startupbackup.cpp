#include "app/TForm1.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "db/DatabaseFile.h"
#include "db/TForm2.h"

#include <QtTest>

// The database archive that every start of the main window writes.
class TestStartupBackup : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;

    QStringList archivesOf(const QDate &day) const
    {
        return QDir(m_dir->filePath("Arch/" + day.toString("dd-MM-yy"))).entryList(QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        m_oldCurrent = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        Formats::resetToUserLocale(QLocale(QLocale::German, QLocale::Germany));
    }
    void cleanup() { QDir::setCurrent(m_oldCurrent); }

    // Started from another folder, the start archives the database in use (the
    // one beside the program, made at the very first start) and creates nothing
    // under the start folder but the archives.
    void startArchivesTheDatabaseInUse()
    {
        RecordingPrompts prompts;
        TForm1 form(prompts);
        QCOMPARE(prompts.messages().size(), 0);
        QCOMPARE(form.session.StartDir, m_dir->path());
        QVERIFY(QFileInfo::exists(DatabaseFile::defaultPath()));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"Arch"});
        const QString name = Formats::formatDateTime("hh mm ss", form.session.StampTime) + ".zip";
        QVERIFY(archivesOf(form.session.StampTime.date()).contains(name));
        // Steps 13 and 14 ran.
        QCOMPARE(Formats::current().shortTime, QStringLiteral("hh:mm:ss"));
        QCOMPARE(Formats::current().decimalSeparator, QLatin1Char('.'));
        // The password never reaches the log.
        QVERIFY(!form.activityLog.lines().join('\n').contains("3791"));
    }

    void twoStartsShareTheDayFolder()
    {
        RecordingPrompts prompts;
        QDateTime first, second;
        {
            TForm1 form(prompts);
            first = form.session.StampTime;
        }
        // The archive name has whole seconds; wait for the next one.
        while (QDateTime::currentDateTime().toSecsSinceEpoch() == first.toSecsSinceEpoch())
            QThread::msleep(20);
        {
            TForm1 form(prompts);
            second = form.session.StampTime;
        }
        QCOMPARE(prompts.messages().size(), 0);
        if (first.date() == second.date())
            QCOMPARE(archivesOf(first.date()).size(), 2);
    }

    void failedBackupSkipsTheLastSteps()
    {
        // A file stands where the archive folder belongs.
        QFile blocker(m_dir->filePath("Arch"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordingPrompts prompts;
        TForm1 form(prompts);
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().at(0).text.contains("Arch"));
        QCOMPARE(Formats::current().shortTime, QStringLiteral("hh mm ss"));
        QCOMPARE(Formats::current().decimalSeparator, QLatin1Char(','));
    }
};

QTEST_MAIN(TestStartupBackup)
#include "tst_startupbackup.moc"

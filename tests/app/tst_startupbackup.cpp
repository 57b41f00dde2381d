#include "RunState.h"
#include "app/main/StartUp.h"
#include "app/main/StartupArchive.h"
#include "core/Formats.h"
#include "db/Database.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The start of a run, before the window: its log lines and the database
// archive that every start writes under the start folder, once the window is
// up.
class TestStartupBackup : public QObject
{
    Q_OBJECT
private:
    // The folder the program is started from, and the program's own folder
    // where the database in use lives.
    std::unique_ptr<QTemporaryDir> m_startDir, m_programDir;
    QString m_databaseFile;

    QStringList archivesOf(const QDate &day) const
    {
        return QDir(m_startDir->filePath(u"Arch/"_s + day.toString(u"dd-MM-yy"_s))).entryList(QDir::Files);
    }

    struct Run : RunState {
        bool archived = false;
    };
    std::unique_ptr<Run> start()
    {
        auto run = std::make_unique<Run>();
        run->start = StartInfo::at(m_startDir->path(), m_databaseFile);
        const std::optional<DatabaseBackup::StartPlan> plan = StartUp::run(run->context(), run->start);
        if (plan)
            plan->write();
        run->archived = plan.has_value();
        return run;
    }

private Q_SLOTS:
    void init()
    {
        m_startDir = std::make_unique<QTemporaryDir>();
        m_programDir = std::make_unique<QTemporaryDir>();
        m_databaseFile = m_programDir->filePath(u"bazes/bazess.accdb"_s);
        Formats::resetToUserLocale(QLocale(QLocale::German, QLocale::Germany));
    }

    // The first lines of the log, the date and time still in the user's formats;
    // the running formats afterwards.
    void firstLogLinesAndFormats()
    {
        const auto run = start();
        const QStringList lines = run->log.lines();
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines[0], QString());
        QCOMPARE(lines[1], QStringLiteral("запуск программы"));
        // The date and time line still uses the user's locale (German: dd.MM.yy).
        const QDateTime stamp = run->start.started;
        QVERIFY2(lines[2].startsWith(stamp.toString(QStringLiteral("dd.MM.yy"))), qPrintable(lines[2]));
        QVERIFY(lines[2].contains(QStringLiteral("  ")));
        QCOMPARE(Formats::shortDateText(QDate(2026, 12, 14)), QStringLiteral("14-12-26"));
        QCOMPARE(Formats::toDouble(QStringLiteral("12.50")), 12.5);
    }

    // Started from another folder, the start archives the database in use (the
    // one beside the program, made at the very first start) and creates nothing
    // under the start folder but the archives.
    void startArchivesTheDatabaseInUse()
    {
        const auto run = start();
        QVERIFY(run->archived);
        QCOMPARE(run->prompts.messages().size(), 0);
        QVERIFY(QFileInfo::exists(m_databaseFile));
        QCOMPARE(QDir(m_startDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"Arch"_s});
        const QString name = Formats::formatDateTime(u"hh mm ss"_s, run->start.started) + u".zip"_s;
        QVERIFY(archivesOf(run->start.started.date()).contains(name));
        // Steps 13 and 14 ran.
        QCOMPARE(Formats::current().shortTime, QStringLiteral("hh:mm:ss"));
        QCOMPARE(Formats::current().decimalSeparator, QLatin1Char('.'));
        // The password never reaches the log.
        QVERIFY(!run->log.lines().join(u'\n').contains(u"3791"_s));
    }

    // The archive is written off the window's thread: the window's timers keep
    // firing, the progress reads "Архивирование базы: n %" up to 100, and the
    // archive is there at the end. Ended early (the window closes), the write
    // leaves no archive.
    void archiveIsWrittenWhileTheWindowAnswers()
    {
        RunState state;
        state.start = StartInfo::at(m_startDir->path(), m_databaseFile);
        std::optional<DatabaseBackup::StartPlan> plan = StartUp::run(state.context(), state.start);
        QVERIFY(plan);
        {
            Database db;
            db.open(m_databaseFile);
            db.exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 300000) "
                    "insert into tb_type(type) select hex(randomblob(24)) from n"_s);
        }
        {
            StartupArchive stopped(state.context());
            QSignalSpy progress(&stopped, &StartupArchive::progressChanged);
            stopped.start(*plan);
            QVERIFY(progress.wait(10000));
        }
        QVERIFY(!QFileInfo::exists(plan->archiveFile()));

        StartupArchive archive(state.context());
        QSignalSpy progress(&archive, &StartupArchive::progressChanged);
        QSignalSpy finished(&archive, &StartupArchive::finished);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(5);
        archive.start(*plan);
        QVERIFY(archive.isRunning());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.at(0).at(0).toString(), plan->archiveFile());
        QVERIFY(QFileInfo::exists(plan->archiveFile()));
        QVERIFY(ticks > 0);
        QStringList texts; // the worker clears its progress text when it starts
        for (const QList<QVariant> &signal : progress)
            if (!signal.at(0).toString().isEmpty())
                texts << signal.at(0).toString();
        QVERIFY(texts.size() > 2);
        QCOMPARE(texts.first(), StartupArchive::progressText(0));
        QCOMPARE(texts.last(), QStringLiteral("Архивирование базы: 100 %"));
        QCOMPARE(state.prompts.messages().size(), 0);
    }

    void twoStartsShareTheDayFolder()
    {
        const auto first = start();
        // The archive name has whole seconds; wait for the next one.
        while (QDateTime::currentDateTime().toSecsSinceEpoch() == first->start.started.toSecsSinceEpoch())
            QThread::msleep(20);
        const auto second = start();
        QCOMPARE(first->prompts.messages().size() + second->prompts.messages().size(), 0);
        if (first->start.started.date() == second->start.started.date())
            QCOMPARE(archivesOf(first->start.started.date()).size(), 2);
    }

    void failedBackupSkipsTheLastSteps()
    {
        // A file stands where the archive folder belongs.
        QFile blocker(m_startDir->filePath(u"Arch"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto run = start();
        QVERIFY(!run->archived);
        QCOMPARE(run->prompts.messages().size(), 1);
        QCOMPARE(run->prompts.messages().at(0).caption, QStringLiteral("Ошибка"));
        QVERIFY(run->prompts.messages().at(0).text.contains(u"Arch"_s));
        QCOMPARE(Formats::current().shortTime, QStringLiteral("hh mm ss"));
        QCOMPARE(Formats::current().decimalSeparator, QLatin1Char(','));
    }

    // A misspelt key would leave the default password unnoticed: the start
    // says so, writes no archive with the wrong password, and leaves the file.
    void misspeltSettingIsReportedAtStart()
    {
        const QByteArray settings = "; shop 12\n[archive]\npasword=2468\n";
        QDir().mkpath(QFileInfo(m_databaseFile).path());
        QFile ini(QFileInfo(m_databaseFile).dir().filePath(u"orneta.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
        ini.close();
        const auto run = start();
        QVERIFY(!run->archived);
        QCOMPARE(run->prompts.messages().size(), 1);
        QVERIFY2(run->prompts.messages().at(0).text.contains(u"«archive/pasword»"_s),
                 qPrintable(run->prompts.messages().at(0).text));
        QVERIFY(!QFileInfo::exists(m_startDir->filePath(u"Arch"_s)));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), settings);
    }
};

QTEST_MAIN(TestStartupBackup)
#include "tst_startupbackup.moc"

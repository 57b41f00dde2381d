#include "BothEngines.h"
#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/MainWindow.h"
#include "app/main/StartUp.h"
#include "app/reports/ReportWindow.h"
#include "core/AppError.h"
#include "core/Formats.h"
#include "core/Worker.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "db/ServerUrl.h"
#include "db/Statement.h"
#include "db/repositories/RegisterRepository.h"
#include "journal/JournalJob.h"
#include "register/RegisterClient.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{
qint64 count(Database &database, const char *table)
{
    Statement rows(database, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    return rows.step() ? rows.integer(0) : -1;
}
} // namespace

// The window on a database server: its choice at start, a server that cannot
// be reached, and the window's work stored there.
class TestWindowOnServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Formats::applyRunningFormats();
        RegisterClient::setTimeout(std::chrono::milliseconds(3000));
    }

    // --db names a server or a file; without it the ini beside the database
    // file may name a server; a wrong URL is refused without quoting it.
    void databaseChosenAtStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("iniUrl");
        QTest::addColumn<QString>("chosen"); // a server's shown URL, or the file's name
        QTest::newRow("nothing: the file") << QStringList{u"orneta"_s} << QString() << u"bazess.accdb"_s;
        QTest::newRow("--db server") << QStringList{u"orneta"_s, u"--db"_s, u"postgresql://u:pw@127.0.0.1:5/d"_s}
                                     << QString() << u"postgresql://u@127.0.0.1:5/d"_s;
        QTest::newRow("--db= server") << QStringList{u"orneta"_s, u"--db=postgresql://u@127.0.0.1/d"_s} << QString()
                                      << u"postgresql://u@127.0.0.1/d"_s;
        QTest::newRow("ini server") << QStringList{u"orneta"_s} << u"postgresql://w:pw@127.0.0.1:7/shop"_s
                                    << u"postgresql://w@127.0.0.1:7/shop"_s;
        QTest::newRow("--db before ini") << QStringList{u"orneta"_s, u"--db"_s, u"postgresql://u@127.0.0.1:5/d"_s}
                                         << u"postgresql://w@127.0.0.1:7/shop"_s << u"postgresql://u@127.0.0.1:5/d"_s;
        QTest::newRow("--db file") << QStringList{u"orneta"_s, u"--db"_s, u"other.accdb"_s}
                                   << u"postgresql://w@127.0.0.1:7/shop"_s << u"other.accdb"_s;
        QTest::newRow("wrong ini url") << QStringList{u"orneta"_s} << u"postgresql://secret@/"_s << u"error"_s;
    }
    void databaseChosenAtStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, iniUrl);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const StartInfo start = StartInfo::at(dir.path(), dir.filePath(u"bazes/bazess.accdb"_s));
        if (!iniUrl.isEmpty()) {
            QSettings ini(dir.filePath(u"bazes/orneta.ini"_s), QSettings::IniFormat);
            ini.setValue(u"database/url"_s, iniUrl);
        }
        try {
            const DatabaseLocation location = StartUp::chosenDatabase(start, StartUp::databaseOption(arguments));
            QCOMPARE(location.server ? location.server->shown() : QFileInfo(location.file).fileName(), chosen);
        } catch (const AppError &e) {
            QCOMPARE(u"error"_s, chosen);
            QVERIFY(!e.text().contains(u"secret"_s));
            QVERIFY(e.text().contains(u"[database]"_s));
        }
    }

    // No archive of a server's database at start: a log line says so, without
    // the password.
    void noStartArchiveOnServer()
    {
        RunState run;
        const auto plan = StartUp::run(run.context(), run.start,
                                       DatabaseLocation(ServerUrl::parse(u"postgresql://u:pw@127.0.0.1:5/d"_s)));
        QVERIFY(!plan);
        QCOMPARE(
            run.log.lines().constLast(),
            u"Архивирование при запуске выключено: база данных на сервере postgresql://u@127.0.0.1:5/d, её сохраняют "
            "резервные копии сервера"_s);
        QVERIFY(run.prompts.prompts.isEmpty());
    }

    // A server that cannot be reached: one message saying so, the reason on
    // its second line and no password; the window opens with the database's
    // commands disabled and the status bar saying why, while what needs no
    // database (the goods grid and the register's goods) stays usable.
    void unreachableServerDisablesDatabaseCommands()
    {
        RunState run;
        MainWindow form(run.context(), run.start);
        form.show();
        QVERIFY(!form.openDatabase(DatabaseLocation(ServerUrl::parse(u"postgresql://u:secret@127.0.0.1:1/x"_s))));
        QCOMPARE(run.prompts.prompts.size(), 1);
        const QStringList message = run.prompts.lastMessage().split(u'\n');
        QCOMPARE(message.value(0), u"Ошибка: Сервер базы данных недоступен: postgresql://u@127.0.0.1:1/x"_s);
        QVERIFY(message.size() >= 2 && !message.value(1).isEmpty());
        QVERIFY(!run.prompts.lastMessage().contains(u"secret"_s));

        for (const char *button :
             {"Button2", "UpdateAll", "btn1", "Записать", "writeChanges", "writeHistory", "Button9"})
            QVERIFY2(!part<QPushButton>(&form, button)->isEnabled(), button);
        for (const char *action : {"N23", "N24", "N25", "N26", "g3", "N31", "G2", "N29"})
            QVERIFY2(!part<QAction>(&form, action)->isEnabled(), action);
        for (const char *button : {"считать", "Button7"})
            QVERIFY2(part<QPushButton>(&form, button)->isEnabled(), button);
        auto *status = part<QLabel>(&form, "DatabaseStatus");
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), u"Команды базы данных выключены: Сервер базы данных недоступен: "
                                 u"postgresql://u@127.0.0.1:1/x"_s);
    }

    // Started on a server, the window lists the registers stored there, and its
    // journal download stores into the server.
    void windowWorksOnTheServer()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s}), qPrintable(sim.errorString()));
        const ServerUrl url = ServerUrl::parse(BothEngines::emptyServerDatabase());
        Database server;
        server.open(url);
        const QString zn = u"SM4101000001"_s;
        RegisterRepository(server).add({0, u"SM4101000009"_s, u"127.0.0.1:1"_s, u"1"_s, {}});
        RegisterRepository(server).add({0, zn, sim.address(), sim.password(), {}});

        RunState run;
        MainWindow form(run.context(), run.start);
        form.show();
        QVERIFY2(form.openDatabase(DatabaseLocation(url)), qPrintable(run.prompts.lastMessage()));
        QVERIFY(!part<QLabel>(&form, "DatabaseStatus")->isVisible());
        auto *lookup = part<QComboBox>(&form, "DBLookupComboBox1");
        QCOMPARE(lookup->count(), 2);
        QCOMPARE(lookup->itemText(1), zn);
        lookup->setCurrentIndex(1);
        Q_EMIT lookup->activated(1);

        auto *job = part<JournalJob>(&form);
        QSignalSpy finished(job, &JournalJob::finished);
        QTest::mouseClick(part<QPushButton>(&form, "Button2"), Qt::LeftButton);
        QVERIFY(finished.wait(30000));
        QCOMPARE(job->outcome(), JournalUpdate::Completed);
        QCOMPARE(count(server, "tb_z"), 3);
        QCOMPARE(count(server, "tb_ch"), 3 * 5); // four receipts and the Z-report mark each
        QVERIFY(count(server, "tb_pr") > 0);
    }

    // "Восстановить БД" on a server asks first, then replaces the server's
    // rows with the archive's on the command worker, and the window shows them.
    void restoreIntoTheServer()
    {
        const QString raw = BothEngines::emptyServerDatabase();
        const QString password = QUrl(raw).password();
        QVERIFY(!password.isEmpty());
        const ServerUrl url = ServerUrl::parse(raw);
        Database server;
        server.open(url);
        RegisterRepository(server).add({0, u"SM4101000001"_s, u"127.0.0.1:1"_s, u"1"_s, {}});
        RegisterRepository(server).add({0, u"SM4101000002"_s, u"127.0.0.1:2"_s, u"2"_s, {}});
        RunState run;
        QTemporaryDir archives;
        const QString archive = DatabaseBackup::backUp(url, run.start.databaseFile, archives.path(),
                                                       QDateTime(QDate(2026, 12, 16), QTime(9, 0, 0)));
        server.exec(u"DELETE FROM tb_zn"_s);
        RegisterRepository(server).add({0, u"SM4101000099"_s, u"127.0.0.1:3"_s, u"3"_s, {}});

        MainWindow form(run.context(), run.start);
        form.show();
        QVERIFY2(form.openDatabase(DatabaseLocation(url)), qPrintable(run.prompts.lastMessage()));
        auto *restore = part<QAction>(&form, "N29");
        QVERIFY(restore->isEnabled());
        auto *lookup = part<QComboBox>(&form, "DBLookupComboBox1");
        QCOMPARE(lookup->count(), 1);

        // Answered no: nothing is asked further and nothing changes.
        run.prompts.confirmAnswers.enqueue(false);
        restore->trigger();
        QCOMPARE(run.prompts.prompts.size(), 1);
        QVERIFY(run.prompts.prompts.constLast().text.contains(url.shown()));
        QVERIFY(!run.prompts.prompts.constLast().text.contains(password));
        QCOMPARE(count(server, "tb_zn"), 1);

        run.prompts.confirmAnswers.enqueue(true);
        run.prompts.fileAnswers.enqueue(archive);
        auto *worker = form.findChild<Worker *>(u"RegisterCommands"_s);
        QVERIFY(worker);
        QSignalSpy finished(worker, &Worker::finished);
        restore->trigger();
        QVERIFY(finished.wait(30000));
        QCOMPARE(run.prompts.lastMessage(), u"Успешно: База данных восстановлена"_s);
        QCOMPARE(count(server, "tb_zn"), 2);
        QCOMPARE(lookup->count(), 2);
        QVERIFY(run.log.lines().constLast().startsWith(
            u"База данных на сервере %1 восстановлена из архива"_s.arg(url.shown())));
    }

    // A server that takes the connection and never answers: the window is in
    // use while it waits, the database commands disabled and the status bar
    // saying so, until the connection's time-out gives the message.
    void silentServerDoesNotHoldTheWindow()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        RunState run;
        MainWindow form(run.context(), run.start);
        form.show();
        const QString url = u"postgresql://u:secret@127.0.0.1:%1/x?connect_timeout=2"_s.arg(silent.serverPort());
        form.openDatabaseInBackground(DatabaseLocation(ServerUrl::parse(url)));
        // Back at once, still waiting for the server.
        QVERIFY(run.prompts.prompts.isEmpty());
        QVERIFY(!form.database().isOpen());
        auto *status = part<QLabel>(&form, "DatabaseStatus");
        QCOMPARE(status->text(), u"Команды базы данных выключены: подключение к серверу "
                                 u"postgresql://u@127.0.0.1:%1/x…"_s.arg(silent.serverPort()));
        QVERIFY(!part<QAction>(&form, "N23")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!run.prompts.prompts.isEmpty(), 20000);
        QVERIFY2(run.prompts.lastMessage().startsWith(u"Ошибка: Сервер базы данных недоступен: "_s),
                 qPrintable(run.prompts.lastMessage()));
        QVERIFY(!run.prompts.lastMessage().contains(u"secret"_s));
        QVERIFY(status->text().startsWith(u"Команды базы данных выключены: Сервер базы данных недоступен"_s));
    }

    // A server that answers: opened once it is reached, the tabs filled.
    void reachableServerOpensInTheBackground()
    {
        const ServerUrl url = ServerUrl::parse(BothEngines::emptyServerDatabase());
        {
            Database server;
            server.open(url);
            RegisterRepository(server).add({0, u"SM4101000001"_s, u"127.0.0.1:1"_s, u"1"_s, {}});
        }
        RunState run;
        MainWindow form(run.context(), run.start);
        form.show();
        form.openDatabaseInBackground(DatabaseLocation(url));
        QTRY_VERIFY_WITH_TIMEOUT(form.database().isOpen(), 20000);
        QVERIFY2(run.prompts.prompts.isEmpty(), qPrintable(run.prompts.lastMessage()));
        QVERIFY(!part<QLabel>(&form, "DatabaseStatus")->isVisible());
        QVERIFY(part<QAction>(&form, "N23")->isEnabled());
        QCOMPARE(part<QComboBox>(&form, "DBLookupComboBox1")->count(), 1);
    }

    // The report page limit is the setting beside the program's database
    // file, read before any database is open (and a server has no file).
    void reportPageLimitFromTheSettings()
    {
        QTemporaryDir dir;
        const StartInfo start = StartInfo::at(dir.path(), dir.filePath(u"bazes/bazess.accdb"_s));
        {
            QSettings ini(dir.filePath(u"bazes/orneta.ini"_s), QSettings::IniFormat);
            ini.setValue(u"reports/pageLimit"_s, 7);
        }
        RunState run;
        MainWindow form(run.context(), start);
        auto *reports = form.findChild<ReportWindow *>();
        QVERIFY(reports);
        QCOMPARE(reports->report.pageLimit(), 7);
    }
};

QTEST_MAIN(TestWindowOnServer)
#include "tst_windowonserver.moc"

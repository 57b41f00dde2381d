#include "JournalTestData.h"
#include "SimulatedRegister.h"

#include "core/ActivityLog.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "journal/JournalJob.h"
#include "register/RegisterClient.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

const QString Serial = QStringLiteral("SM4101000001"); // the simulator's own serial number

// A database with one register pointing at a running simulator, and a job on it.
struct JobRig {
    JobRig(SimulatedRegister &sim, const QString &zn = Serial)
    {
        db.addRegister(zn, sim.address(), sim.password());
        target = {zn, sim.address(), sim.password()};
        job = std::make_unique<JournalJob>(CommandContext{log, db.prompts, session}, db.data->con_tb);
    }
    void run() { job->runAndWait(target); }
    // The Z numbers of the journal requests the simulator received.
    static QStringList journalRequests(const SimulatedRegister &sim)
    {
        QStringList out;
        for (const LoggedRequest &r : sim.requestLog())
            if (r.target.startsWith("/cgi/ejourn?Z=") && !r.header("Authorization").isNull())
                out << QString::fromLatin1(r.target.mid(14));
        return out;
    }
    static QStringList fiscalDayRequests(const SimulatedRegister &sim)
    {
        QStringList out;
        for (const LoggedRequest &r : sim.requestLog())
            if (r.target.startsWith("/cgi/tbl/FDay") && !r.header("Authorization").isNull())
                out << QString::fromLatin1(r.target);
        return out;
    }
    void pointAt(SimulatedRegister &sim) { target.ip = sim.address(); }
    QStringList messages() const
    {
        QStringList out;
        for (const RecordingPrompts::Prompt &p : db.prompts.messages())
            out << p.caption + QStringLiteral(": ") + p.text.section(QLatin1Char('\n'), 0, 0); // without the detail
        return out;
    }

    JournalTestData db;
    ActivityLog log;
    Session session;
    RegisterTarget target;
    std::unique_ptr<JournalJob> job;
};

} // namespace

class TestJournalJob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Formats::applyRunningFormats();
        RegisterClient::setTimeout(std::chrono::milliseconds(3000));
    }

    void wholeDownloadThenNothingNew()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({"--z-reports", "3", "--docs-per-z", "5"}), qPrintable(sim.errorString()));
        JobRig rig(sim);
        QSignalSpy completed(rig.job.get(), &JournalJob::downloadCompleted);
        QSignalSpy zReportsStored(rig.job.get(), &JournalJob::zReportsStored);
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::Completed);
        QCOMPARE(rig.messages(), QStringList{"РРО «ОРНЕТА»: завершено"});
        QCOMPARE(completed.size(), 1);
        QVERIFY(!zReportsStored.isEmpty());
        QCOMPARE(rig.fiscalDayRequests(sim), (QStringList{"/cgi/tbl/FDay?s=0", "/cgi/tbl/FDay?s=-1"}));
        QCOMPARE(rig.journalRequests(sim), (QStringList{"1", "2", "3"}));
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 3);
        // Five documents and the Z-report mark of each day.
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 18);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT di_chek FROM tb_ch WHERE type_ch='Z отчёт' ORDER BY z")),
                 (QStringList{"6", "12", "18"}));
        QVERIFY(rig.db.count(QStringLiteral("tb_pr"), Serial) > 0);
        QVERIFY(rig.log.lines().contains(QStringLiteral("Get запрос /cgi/tbl/FDay?s= 0")));
        QVERIFY(rig.log.lines().contains(QStringLiteral("mAX z0")));
        QCOMPARE(rig.job->updateCaption(), QStringLiteral("Обновить"));

        sim.clearRequestLog();
        rig.db.prompts.prompts.clear();
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::NoData);
        QCOMPARE(rig.messages(), QStringList{"РРО «ОРНЕТА»: нет данных"});
        QCOMPARE(rig.fiscalDayRequests(sim), QStringList{"/cgi/tbl/FDay?s=3"});
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 18);
    }

    void serialMismatchDoesNothing()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({"--z-reports", "2"}), qPrintable(sim.errorString()));
        JobRig rig(sim, QStringLiteral("SM4101999999"));
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::SerialMismatch);
        QVERIFY(rig.messages().isEmpty());
        QVERIFY(rig.fiscalDayRequests(sim).isEmpty());
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), QStringLiteral("SM4101999999")), 0);
    }

    void startingNumber_data()
    {
        QTest::addColumn<int>("storedBefore"); // Z reports read by a first run
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("requested");
        QTest::newRow("nothing stored, from 1") << 0 << "1" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("nothing stored, from 3") << 0 << "3" << QStringList{"3", "4"};
        QTest::newRow("below last read") << 2 << "1" << QStringList{"3", "4"};
        QTest::newRow("above last read") << 2 << "4" << QStringList{"4"};
    }
    void startingNumber()
    {
        QFETCH(int, storedBefore);
        QFETCH(QString, start);
        QFETCH(QStringList, requested);
        SimulatedRegister sim;
        JobRig rig(sim);
        if (storedBefore > 0) {
            QVERIFY(sim.start({"--z-reports", QString::number(storedBefore), "--docs-per-z", "3"}));
            rig.pointAt(sim);
            rig.run();
            QCOMPARE(rig.job->outcome(), JournalJob::Completed);
        }
        // The same seed gives the same first days, now with more of them.
        QVERIFY(sim.start({"--z-reports", "4", "--docs-per-z", "3"}));
        rig.pointAt(sim);
        rig.job->startingNumber = start;
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::Completed);
        QCOMPARE(rig.journalRequests(sim), requested);
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 4);
    }

    // "Стоп" in the middle of a slow transfer aborts it: the job ends within a
    // second, the interrupted Z report leaves nothing, and the next run reads it.
    void stopMidTransfer()
    {
        SimulatedRegister sim;
        QVERIFY(sim.start({"--z-reports", "3", "--docs-per-z", "3", "--delay-ms", "600"}));
        JobRig rig(sim);
        QElapsedTimer sinceStop;
        QObject::connect(rig.job.get(), &JournalJob::updateCaptionChanged, rig.job.get(), [&](const QString &caption) {
            if (caption == QStringLiteral("чтение Z- 1"))
                QTimer::singleShot(300, rig.job.get(), [&] {
                    sinceStop.start();
                    rig.job->requestStop();
                });
        });
        rig.run();
        const qint64 stopTook = sinceStop.elapsed();
        QCOMPARE(rig.job->outcome(), JournalJob::Stopped);
        QVERIFY2(stopTook < 1000, qPrintable(QString::number(stopTook)));
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 0);
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 3);
        QCOMPARE(rig.messages(), QStringList{"РРО «ОРНЕТА»: Остановлено: загружено Z-отчётов 0 из 3"});
        QCOMPARE(rig.job->updateCaption(), QStringLiteral("Обновить"));

        QVERIFY(sim.start({"--z-reports", "3", "--docs-per-z", "3"}));
        rig.pointAt(sim);
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::Completed);
        QCOMPARE(rig.journalRequests(sim), (QStringList{"1", "2", "3"}));
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT DISTINCT z FROM tb_ch ORDER BY z")), (QStringList{"1", "2", "3"}));
    }

    // A register that does not answer gives one message, not one per request.
    void registerDownOneMessage()
    {
        SimulatedRegister sim;
        QVERIFY(sim.start({"--z-reports", "1"}));
        JobRig rig(sim);
        sim.stop();
        rig.session.RegisterSerial = Serial; // as a check before left it
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::LinkFailed);
        QCOMPARE(rig.messages(), QStringList{"Ошибка: Нет связи с РРО. Проверте настройки"});
    }

    // A journal answer that breaks in the middle leaves no row of its Z report; the
    // next run, with no new Z report on the register, reads it again whole.
    void brokenZReportIsReadAgain()
    {
        SimulatedRegister clean;
        QVERIFY(clean.start({"--z-reports", "3", "--docs-per-z", "4"}));
        JobRig reference(clean);
        reference.run();
        const QStringList expected =
            reference.db.rows(QStringLiteral("SELECT z, di_chek, type_ch, sum_ch FROM tb_ch ORDER BY z, di_chek"));
        const QStringList expectedLines =
            reference.db.rows(QStringLiteral("SELECT di_chek, code_pr, qty_pr, sum_pr FROM tb_pr ORDER BY di_chek, pr"));

        SimulatedRegister sim;
        QVERIFY(sim.start({"--z-reports", "3", "--docs-per-z", "4", "--garbage", "/cgi/ejourn?Z=2"}));
        JobRig rig(sim);
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::Failed);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT DISTINCT z FROM tb_ch")), QStringList{"1"});
        QCOMPARE(rig.job->updateCaption(), QStringLiteral("чтение Z- 2"));

        QVERIFY(sim.start({"--z-reports", "3", "--docs-per-z", "4"}));
        rig.pointAt(sim);
        rig.db.prompts.prompts.clear();
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalJob::Completed);
        QCOMPARE(rig.fiscalDayRequests(sim), (QStringList{"/cgi/tbl/FDay?s=3", "/cgi/tbl/FDay?s=-1"}));
        QCOMPARE(rig.journalRequests(sim), (QStringList{"2", "3"}));
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT z, di_chek, type_ch, sum_ch FROM tb_ch ORDER BY z, di_chek")), expected);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT di_chek, code_pr, qty_pr, sum_pr FROM tb_pr ORDER BY di_chek, pr")),
                 expectedLines);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("storedZ");
        const QString linkFailure = QStringLiteral("Ошибка: Нет связи с РРО. Проверте настройки");
        QTest::newRow("fiscal days refused") << QStringList{"--fail", "/cgi/tbl/FDay?s=0=500"}
                                             << int(JournalJob::LinkFailed) << QStringList{linkFailure} << 0;
        QTest::newRow("journal refused") << QStringList{"--fail", "/cgi/ejourn?Z=2=500"} << int(JournalJob::LinkFailed)
                                         << QStringList{linkFailure} << 2;
        QTest::newRow("empty journal answer") << QStringList{"--empty", "/cgi/ejourn?Z=2"}
                                              << int(JournalJob::EmptyAnswer) << QStringList{} << 2;
    }
    void failures()
    {
        QFETCH(QStringList, faults);
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        QFETCH(int, storedZ);
        SimulatedRegister sim;
        QVERIFY(sim.start(QStringList{"--z-reports", "2", "--docs-per-z", "2"} + faults));
        JobRig rig(sim);
        rig.run();
        QCOMPARE(int(rig.job->outcome()), outcome);
        QCOMPARE(rig.messages(), messages);
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), storedZ);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT DISTINCT z FROM tb_ch")), storedZ ? QStringList{"1"} : QStringList{});
    }

    void secondStartRefusedWhileRunning()
    {
        SimulatedRegister sim;
        QVERIFY(sim.start({"--z-reports", "1", "--docs-per-z", "1", "--delay-ms", "300"}));
        JobRig rig(sim);
        QEventLoop loop;
        QObject::connect(rig.job.get(), &JournalJob::finished, &loop, &QEventLoop::quit);
        rig.job->readNewZReports(rig.target);
        QVERIFY(rig.job->isRunning());
        rig.job->readNewZReports(rig.target);
        loop.exec();
        QCOMPARE(rig.fiscalDayRequests(sim), (QStringList{"/cgi/tbl/FDay?s=0", "/cgi/tbl/FDay?s=-1"}));
    }
};

QTEST_GUILESS_MAIN(TestJournalJob)
#include "tst_journaljob.moc"

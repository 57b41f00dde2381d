/*
 * Runs JournalJob and JournalUpdateAll against simulated registers over a test database. Each test
 * checks what the register was asked, what reached tb_z, tb_ch and tb_pr, the job's outcome and
 * the messages it showed. JobRig ties one register row, its target and a job together, and the
 * simulator's request log shows which fiscal day pages and Z journals were fetched. A run stores
 * the fiscal days in tb_z before asking for each Z report's journal, so a failure part-way keeps
 * the days and only whole Z reports in tb_ch.
 */
#include "JournalTestData.h"
#include "SimulatedRegister.h"

#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/Formats.h"
#include "db/RegisterDownloadLock.h"
#include "journal/JournalJob.h"
#include "journal/JournalUpdateAll.h"
#include "register/RegisterClient.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Rigs default to this number, so the stored register matches the simulator and the job passes its
// serial check; serialMismatchDoesNothing uses another number.
const QString Serial = QStringLiteral("SM4101000001"); // the simulator's own serial number

// A database with one register pointing at a running simulator, and a job on it.
struct JobRig {
    // The register row and the job's target start with the same address and password; pointAt
    // later changes only the target, which is what the job is run with.
    JobRig(SimulatedRegister &sim, const QString &zn = Serial)
    {
        db.addRegister(zn, sim.address(), sim.password());
        target = {zn, sim.address(), sim.password()};
        job = std::make_unique<JournalJob>(CommandContext{log, db.prompts}, db.database);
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
        // 3 s for every test; eachFailingRegisterSaysWhy lowers it for its own run and sets it
        // back.
        RegisterClient::setTimeout(std::chrono::milliseconds(3000));
    }

    void wholeDownloadThenNothingNew()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"5"_s}), qPrintable(sim.errorString()));
        JobRig rig(sim);
        QSignalSpy completed(rig.job.get(), &JournalJob::downloadCompleted);
        QSignalSpy zReportsStored(rig.job.get(), &JournalJob::zReportsStored);
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Completed);
        QCOMPARE(rig.messages(), QStringList{u"РРО «ОРНЕТА»: завершено"_s});
        QCOMPARE(completed.size(), 1);
        QVERIFY(!zReportsStored.isEmpty());
        // A first run reads the fiscal day table from 0, then asks for page -1. The journals
        // follow for Z 1, 2 and 3 in order.
        QCOMPARE(rig.fiscalDayRequests(sim), (QStringList{u"/cgi/tbl/FDay?s=0"_s, u"/cgi/tbl/FDay?s=-1"_s}));
        QCOMPARE(rig.journalRequests(sim), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 3);
        // Five documents and the Z-report mark of each day.
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 18);
        // Each day's mark takes the number after its five documents: 6, 12 and 18.
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT di_chek FROM tb_ch WHERE type_ch='Z отчёт' ORDER BY z")),
                 (QStringList{u"6"_s, u"12"_s, u"18"_s}));
        QVERIFY(rig.db.count(QStringLiteral("tb_pr"), Serial) > 0);
        QVERIFY(rig.log.lines().contains(QStringLiteral("Get запрос /cgi/tbl/FDay?s= 0")));
        QVERIFY(rig.log.lines().contains(QStringLiteral("mAX z0")));
        QCOMPARE(rig.job->updateCaption(), QStringLiteral("Обновить"));

        sim.clearRequestLog();
        rig.db.prompts.prompts.clear();
        rig.run();
        // With nothing new, the second run asks for the table from the last stored Z, 3, reads no
        // journal and stores no row.
        QCOMPARE(rig.job->outcome(), JournalUpdate::NoData);
        QCOMPARE(rig.messages(), QStringList{u"РРО «ОРНЕТА»: нет данных"_s});
        QCOMPARE(rig.fiscalDayRequests(sim), QStringList{u"/cgi/tbl/FDay?s=3"_s});
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 18);
    }

    void serialMismatchDoesNothing()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--z-reports"_s, u"2"_s}), qPrintable(sim.errorString()));
        // The stored register's number differs from the simulator's own, so the job stops before
        // asking for fiscal days and shows no message.
        JobRig rig(sim, QStringLiteral("SM4101999999"));
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::SerialMismatch);
        QVERIFY(rig.messages().isEmpty());
        QVERIFY(rig.fiscalDayRequests(sim).isEmpty());
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), QStringLiteral("SM4101999999")), 0);
    }

    // With nothing stored, the start picks the first Z asked for. With Z 1 and 2 already read, a
    // start of 1 is raised to 3, and a start of 4 skips 3. The fiscal days of all four are stored
    // either way.
    void startingNumber_data()
    {
        QTest::addColumn<int>("storedBefore"); // Z reports read by a first run
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("requested");
        QTest::newRow("nothing stored, from 1") << 0 << "1" << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
        QTest::newRow("nothing stored, from 3") << 0 << "3" << QStringList{u"3"_s, u"4"_s};
        QTest::newRow("below last read") << 2 << "1" << QStringList{u"3"_s, u"4"_s};
        QTest::newRow("above last read") << 2 << "4" << QStringList{u"4"_s};
    }
    void startingNumber()
    {
        QFETCH(int, storedBefore);
        QFETCH(QString, start);
        QFETCH(QStringList, requested);
        // The rig is built before the simulator runs; pointAt gives the job the new address after
        // each start.
        SimulatedRegister sim;
        JobRig rig(sim);
        if (storedBefore > 0) {
            QVERIFY(sim.start({u"--z-reports"_s, QString::number(storedBefore), u"--docs-per-z"_s, u"3"_s}));
            rig.pointAt(sim);
            rig.run();
            QCOMPARE(rig.job->outcome(), JournalUpdate::Completed);
        }
        // The same seed gives the same first days, now with more of them.
        QVERIFY(sim.start({u"--z-reports"_s, u"4"_s, u"--docs-per-z"_s, u"3"_s}));
        rig.pointAt(sim);
        // Set after the first run, so only the second run uses it.
        rig.job->startingNumber = start;
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Completed);
        QCOMPARE(rig.journalRequests(sim), requested);
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 4);
    }

    // "Стоп" in the middle of a slow transfer aborts it: the job ends within a
    // second, the interrupted Z report leaves nothing, and the next run reads it.
    void stopMidTransfer()
    {
        SimulatedRegister sim;
        // Each answer waits 600 ms, so a stop 300 ms after the reading of Z 1 begins falls inside
        // that transfer.
        QVERIFY(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"3"_s, u"--delay-ms"_s, u"600"_s}));
        JobRig rig(sim);
        QElapsedTimer sinceStop;
        // The caption turns to "чтение Z- 1" when Z 1's journal is read. The stop comes 300 ms
        // later, and sinceStop measures how long the job takes to end after it.
        QObject::connect(rig.job.get(), &JournalJob::updateCaptionChanged, rig.job.get(), [&](const QString &caption) {
            if (caption == QStringLiteral("чтение Z- 1"))
                QTimer::singleShot(300, rig.job.get(), [&] {
                    sinceStop.start();
                    rig.job->requestStop();
                });
        });
        rig.run();
        const qint64 stopTook = sinceStop.elapsed();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Stopped);
        QVERIFY2(stopTook < 1000, qPrintable(QString::number(stopTook)));
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 0);
        // The fiscal days were stored before the journals, so all three are there while tb_ch is
        // still empty.
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 3);
        QCOMPARE(rig.messages(), QStringList{u"РРО «ОРНЕТА»: Остановлено: загружено Z-отчётов 0 из 3"_s});
        QCOMPARE(rig.job->updateCaption(), QStringLiteral("Обновить"));

        QVERIFY(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"3"_s}));
        rig.pointAt(sim);
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Completed);
        // The next run reads every journal from Z 1, since none of them was stored.
        QCOMPARE(rig.journalRequests(sim), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT DISTINCT z FROM tb_ch ORDER BY z")),
                 (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    }

    // A register that does not answer gives one message, not one per request.
    void registerDownOneMessage()
    {
        SimulatedRegister sim;
        QVERIFY(sim.start({u"--z-reports"_s, u"1"_s}));
        JobRig rig(sim);
        const QString address = sim.address();
        // Stopped before the run, with its address kept, so connecting to it fails.
        sim.stop();
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::LinkFailed);
        QCOMPARE(rig.messages(), QStringList{u"Ошибка: РРО не отвечает по адресу "_s + address});
    }

    // A journal answer that breaks in the middle leaves no row of its Z report; the
    // next run, with no new Z report on the register, reads it again whole.
    void brokenZReportIsReadAgain()
    {
        SimulatedRegister clean;
        QVERIFY(clean.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s}));
        JobRig reference(clean);
        // A clean run over the same days gives the rows a full read must store.
        reference.run();
        const QStringList expected =
            reference.db.rows(QStringLiteral("SELECT z, di_chek, type_ch, sum_ch FROM tb_ch ORDER BY z, di_chek"));
        const QStringList expectedLines =
            reference.db.rows(QStringLiteral("SELECT di_chek, code_pr, qty_pr, sum_pr FROM tb_pr ORDER BY di_chek, pr"));

        SimulatedRegister sim;
        // Z 2's journal answer is broken: Z 1 is stored, Z 2 leaves nothing, the job fails there,
        // and its caption stays on Z 2.
        QVERIFY(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s, u"--garbage"_s, u"/cgi/ejourn?Z=2"_s}));
        JobRig rig(sim);
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Failed);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT DISTINCT z FROM tb_ch")), QStringList{u"1"_s});
        QCOMPARE(rig.job->updateCaption(), QStringLiteral("чтение Z- 2"));

        QVERIFY(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s}));
        rig.pointAt(sim);
        rig.db.prompts.prompts.clear();
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Completed);
        // The table is asked from the last stored fiscal day, 3, yet the journals resume at Z 2,
        // and the stored rows end equal to the clean run's.
        QCOMPARE(rig.fiscalDayRequests(sim), (QStringList{u"/cgi/tbl/FDay?s=3"_s, u"/cgi/tbl/FDay?s=-1"_s}));
        QCOMPARE(rig.journalRequests(sim), (QStringList{u"2"_s, u"3"_s}));
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT z, di_chek, type_ch, sum_ch FROM tb_ch ORDER BY z, di_chek")), expected);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT di_chek, code_pr, qty_pr, sum_pr FROM tb_pr ORDER BY di_chek, pr")),
                 expectedLines);
    }

    // Each fault hits one request. A 500 on the first fiscal day page stores nothing. A 500 or an
    // empty answer on Z 2's journal keeps both days and Z 1's documents. An empty answer ends as
    // EmptyAnswer with no message.
    void failures_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("storedZ");
        const QString linkFailure = QStringLiteral("Ошибка: Нет связи с РРО. Проверте настройки");
        QTest::newRow("fiscal days refused") << QStringList{u"--fail"_s, u"/cgi/tbl/FDay?s=0=500"_s}
                                             << int(JournalUpdate::LinkFailed) << QStringList{linkFailure} << 0;
        QTest::newRow("journal refused") << QStringList{u"--fail"_s, u"/cgi/ejourn?Z=2=500"_s}
                                         << int(JournalUpdate::LinkFailed) << QStringList{linkFailure} << 2;
        QTest::newRow("empty journal answer")
            << QStringList{u"--empty"_s, u"/cgi/ejourn?Z=2"_s} << int(JournalUpdate::EmptyAnswer) << QStringList{} << 2;
    }
    void failures()
    {
        QFETCH(QStringList, faults);
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        QFETCH(int, storedZ);
        SimulatedRegister sim;
        QVERIFY(sim.start(QStringList{u"--z-reports"_s, u"2"_s, u"--docs-per-z"_s, u"2"_s} + faults));
        JobRig rig(sim);
        rig.run();
        QCOMPARE(int(rig.job->outcome()), outcome);
        QCOMPARE(rig.messages(), messages);
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), storedZ);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT DISTINCT z FROM tb_ch")),
                 storedZ ? QStringList{u"1"_s} : QStringList{});
    }

    // A journal that cannot be stored ends the download at once: the Z reports
    // stored before stay, the register is asked for nothing more, and the
    // message says the journal was not stored, with the database's reason.
    void storingFailureEndsTheDownload()
    {
        SimulatedRegister sim;
        // Journals are stored about once a second: a few seconds of journals to read.
        QVERIFY2(sim.start({u"--z-reports"_s, u"40"_s, u"--docs-per-z"_s, u"1"_s, u"--delay-ms"_s, u"80"_s}),
                 qPrintable(sim.errorString()));
        JobRig rig(sim);
        // Goods lines the database refuses.
        rig.db.database.exec(QStringLiteral("DROP TABLE tb_pr"));
        rig.db.database.exec(QStringLiteral(
            "CREATE TABLE tb_pr (pr INTEGER PRIMARY KEY, di_pr DOUBLE, di_chek INTEGER, data_pr DATETIME,"
            " code_pr VARCHAR(32), name_pr VARCHAR(60), qty_pr DOUBLE, price_pr DOUBLE, sum_pr DOUBLE,"
            " tax_pr VARCHAR(32), zn VARCHAR(20), CHECK (qty_pr IS NULL))"));
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::NotStored);
        QCOMPARE(rig.messages(), QStringList{u"Ошибка: КЛЭФ не сохранён"_s});
        QVERIFY2(rig.db.prompts.lastMessage().contains(u"CHECK"_s), qPrintable(rig.db.prompts.lastMessage()));
        // All 40 days were stored before the journals, and the refused journal leaves no row in
        // tb_ch for any register.
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 40);
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT COUNT(*) FROM tb_ch")), QStringList{u"0"_s});
        // Fewer than 30 of the 40 journals were asked for, so the job did not read on after the
        // failure.
        QVERIFY2(rig.journalRequests(sim).size() < 30, qPrintable(rig.journalRequests(sim).join(u',')));
    }

    // The register's journal is being read by someone else (another job, a
    // worker of "Обновить все", a command-line run): the job says so and leaves
    // it, asking nothing of the journal; once free, it reads the journal.
    void registerBeingDownloadedIsLeftAlone()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--z-reports"_s, u"2"_s, u"--docs-per-z"_s, u"3"_s}), qPrintable(sim.errorString()));
        JobRig rig(sim);
        // Another holder of the lock for this database path and serial.
        RegisterDownloadLock other(rig.db.database.path(), Serial);
        QVERIFY(other.tryLock());
        rig.run();
        // The job finds the lock taken and ends as Busy without asking the register anything.
        QCOMPARE(rig.job->outcome(), JournalUpdate::Busy);
        QCOMPARE(rig.messages(), QStringList{u"РРО «ОРНЕТА»: РРО SM4101000001 уже загружается"_s});
        QVERIFY(rig.fiscalDayRequests(sim).isEmpty());
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 0);

        const std::atomic_bool stop{false};
        // JournalUpdateAll reports the same case as busy rather than failed, with the text the
        // message shows.
        const QList<JournalUpdate::Result> busy = JournalUpdateAll::run(rig.db.database.path(), {rig.target}, 1, stop);
        QVERIFY(busy.at(0).busy);
        QVERIFY(!busy.at(0).failed);
        QCOMPARE(busy.at(0).error, QStringLiteral("РРО SM4101000001 уже загружается"));

        other.unlock();
        // With the lock free, the same job reads both days.
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Completed);
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 2);
        // The job let its lock go when it ended.
        QVERIFY(other.tryLock());
    }

    // The money of a return receipt went back: its payments are stored negated,
    // as its lines are, and add up to them.
    void returnReceiptsHoldNegativeMoney()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start({u"--z-reports"_s, u"4"_s, u"--docs-per-z"_s, u"30"_s}), qPrintable(sim.errorString()));
        JobRig rig(sim);
        rig.run();
        QCOMPARE(rig.job->outcome(), JournalUpdate::Completed);
        // The five payment columns summed and rounded to cents, with a missing column counted as
        // 0.
        const QString paid =
            QStringLiteral("ROUND(COALESCE(CAST(sum_ch AS REAL), 0) + COALESCE(CAST(sum_ch2 AS REAL), 0)"
                           " + COALESCE(CAST(sum_ch3 AS REAL), 0) + COALESCE(CAST(sum_ch4 AS REAL), 0)"
                           " + COALESCE(CAST(sum_ch5 AS REAL), 0), 2)");
        // The sum of the receipt's goods lines, matched by register and document number.
        const QString lines = QStringLiteral("ROUND((SELECT SUM(sum_pr) FROM tb_pr p WHERE p.zn = c.zn"
                                             " AND p.di_chek = c.di_chek), 2)");
        const QStringList returns =
            rig.db.rows(QStringLiteral("SELECT %1, %2 FROM tb_ch c WHERE type_ch = 'Возврат'").arg(paid, lines));
        // Four days of 30 documents hold at least three returns. Each must have a negative payment
        // total equal to the total of its lines.
        QVERIFY(returns.size() >= 3);
        for (const QString &row : returns) {
            const QStringList sums = row.split(QLatin1Char('|'));
            QVERIFY2(sums.at(0).toDouble() < 0 && sums.at(0).toDouble() == sums.at(1).toDouble(), qPrintable(row));
        }
        // No fiscal receipt has a negative first payment.
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT COUNT(*) FROM tb_ch WHERE type_ch = 'Фиск.чек'"
                                            " AND CAST(sum_ch AS REAL) < 0")),
                 QStringList{u"0"_s});
    }

    // In a run over several registers each failing one says what went wrong:
    // the kind of failure and its detail, different for a register that is
    // not there, one that drops the connection, one that answers a byte at a
    // time and one that refuses with an HTTP error.
    void eachFailingRegisterSaysWhy()
    {
        // A 1 s timeout and a 2 s deadline let the absent, dropping and trickling registers fail
        // fast; both are set back after the run.
        RegisterClient::setTimeout(std::chrono::milliseconds(1000));
        RegisterClient::setDeadline(std::chrono::milliseconds(2000));
        SimulatedRegister dropping, trickling, refusing, good;
        QVERIFY(dropping.start({u"--drop-after"_s, u"0"_s}));
        QVERIFY(trickling.start({u"--trickle"_s, u"/cgi/status"_s}));
        QVERIFY(refusing.start({u"--fail"_s, u"/cgi/state=500"_s}));
        QVERIFY(good.start({u"--z-reports"_s, u"1"_s, u"--docs-per-z"_s, u"1"_s}));
        // A simulator that was started and then stopped gives an address where nothing listens.
        SimulatedRegister closed;
        QVERIFY(closed.start());
        const QString absent = closed.address();
        closed.stop();
        JournalTestData db;
        // Results are read back by index in the order of these targets: absent, dropping,
        // trickling, refusing, good.
        const QList<RegisterTarget> targets{{Serial, absent, u"1"_s},
                                            {Serial, dropping.address(), u"1"_s},
                                            {Serial, trickling.address(), u"1"_s},
                                            {Serial, refusing.address(), u"1"_s},
                                            {Serial, good.address(), u"1"_s}};
        const std::atomic_bool stop{false};
        const QList<JournalUpdate::Result> results =
            JournalUpdateAll::run(db.dir.filePath(QStringLiteral("bazess.accdb")), targets, 1, stop);
        // The timeout goes back to initTestCase's 3 s.
        RegisterClient::setTimeout(std::chrono::milliseconds(3000));
        RegisterClient::setDeadline(std::chrono::milliseconds(60000));
        const QStringList kinds{u"РРО не отвечает по адресу "_s + absent,
                                u"Соединение с РРО по адресу %1 прервано"_s.arg(dropping.address()),
                                u"Время ожидания ответа РРО по адресу %1 истекло"_s.arg(trickling.address()),
                                u"Нет связи с РРО. Проверте настройки"_s};
        for (int i = 0; i < 4; ++i) {
            const JournalUpdate::Result &r = results.at(i);
            QVERIFY(r.failed);
            // Each error starts with its kind and a space, then the detail; the refusing
            // register's detail names the status 500.
            QVERIFY2(r.error.startsWith(kinds.at(i) + u' '), qPrintable(r.error));
        }
        QVERIFY2(results.at(3).error.contains(QStringLiteral("500")), qPrintable(results.at(3).error));
        // The good register among the failing ones still completes.
        QVERIFY(!results.at(4).failed);
    }

    void secondStartRefusedWhileRunning()
    {
        SimulatedRegister sim;
        QVERIFY(sim.start({u"--z-reports"_s, u"1"_s, u"--docs-per-z"_s, u"1"_s, u"--delay-ms"_s, u"300"_s}));
        JobRig rig(sim);
        QEventLoop loop;
        QObject::connect(rig.job.get(), &JournalJob::finished, &loop, &QEventLoop::quit);
        // readNewZReports starts the job and returns while it runs; the second call comes while
        // the job is running and must start nothing.
        rig.job->readNewZReports(rig.target);
        QVERIFY(rig.job->isRunning());
        rig.job->readNewZReports(rig.target);
        loop.exec();
        // Only one run's fiscal day requests reached the register, so the second start was
        // refused.
        QCOMPARE(rig.fiscalDayRequests(sim), (QStringList{u"/cgi/tbl/FDay?s=0"_s, u"/cgi/tbl/FDay?s=-1"_s}));
    }
};

QTEST_GUILESS_MAIN(TestJournalJob)
#include "tst_journaljob.moc"

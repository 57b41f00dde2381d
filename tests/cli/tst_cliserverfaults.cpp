#include "BothEngines.h"
#include "SimulatedRegister.h"
#include "db/ServerConnection.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{
const QString Serial = QStringLiteral("SM4101000001");
constexpr int ZReports = 12;
constexpr int DocsPerZ = 6;

QString cli()
{
    return qEnvironmentVariable("ORNETA_BUILD_DIR") + QStringLiteral("/bin/orneta-cli");
}
} // namespace

// A journal download into a PostgreSQL server that does not end well: the
// process killed, or its connection to the server cut. What was committed
// stays, each Z report whole, and the next run stores the rest once.
class TestCliServerFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void killedDownloadResumes();
    void lostServerKeepsWhatWasCommitted();

private:
    // A register of ZReports Z reports, answering after `delayMs` (slowly
    // enough to be caught mid-download), listed on the database `url`.
    void startRegister(SimulatedRegister &reg, const QString &url, int delayMs);
    // Starts `journal update` of the register and waits until it has stored at
    // least two Z reports, but not all.
    void startDownload(QProcess &process);
    // The first value of the statement's first row, by default with the
    // register's serial number as $1.
    qint64 count(const QString &sql, const QVariantList &values = {Serial});
    // The register's documents by Z report, (z, count) rows, and then its goods lines' count.
    static QList<QVariantList> journalShape(const QString &url);
    // Every Z report stored is stored whole: its documents are those of the
    // uninterrupted download.
    void verifyWholeZReports();

    QString m_url;                    // the test's database on the throwaway server
    QList<QVariantList> m_wholeShape; // the register's whole journal, downloaded without faults
};

void TestCliServerFaults::initTestCase()
{
    const QString url = BothEngines::emptyServerDatabase();
    SimulatedRegister reg;
    startRegister(reg, url, 0);
    QProcess whole;
    whole.start(cli(), {u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, url});
    QVERIFY(whole.waitForFinished(120000));
    QVERIFY2(whole.exitCode() == 0, whole.readAllStandardOutput().constData());
    m_wholeShape = journalShape(url);
    QCOMPARE(m_wholeShape.size(), ZReports + 1);
}

void TestCliServerFaults::init()
{
    m_url = BothEngines::emptyServerDatabase();
}

qint64 TestCliServerFaults::count(const QString &sql, const QVariantList &values)
{
    ServerConnection server(ServerUrl::parse(m_url));
    return server.exec(sql, values).value(0).value(0).toLongLong();
}

void TestCliServerFaults::startRegister(SimulatedRegister &reg, const QString &url, int delayMs)
{
    QVERIFY2(reg.start({u"--z-reports"_s, QString::number(ZReports), u"--docs-per-z"_s, QString::number(DocsPerZ),
                        u"--delay-ms"_s, QString::number(delayMs)}),
             qPrintable(reg.errorString()));
    QProcess add;
    add.start(cli(), {u"registers"_s, u"add"_s, u"--zn"_s, Serial, u"--ip"_s, reg.address(), u"--password"_s,
                      reg.password(), u"--db"_s, url});
    QVERIFY(add.waitForFinished(60000));
    QCOMPARE(add.exitCode(), 0);
}

void TestCliServerFaults::startDownload(QProcess &process)
{
    process.start(cli(), {u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_url});
    QVERIFY(process.waitForStarted());
    const QDeadlineTimer deadline(60000);
    while (count(u"SELECT count(DISTINCT z) FROM tb_ch WHERE zn = $1"_s) < 2) {
        QVERIFY2(process.state() == QProcess::Running, process.readAllStandardOutput().constData());
        QVERIFY2(!deadline.hasExpired(), "the download stored nothing within a minute");
        QThread::msleep(20);
    }
    QVERIFY2(count(u"SELECT count(DISTINCT z) FROM tb_ch WHERE zn = $1"_s) < ZReports,
             "the download ended before it was cut");
}

QList<QVariantList> TestCliServerFaults::journalShape(const QString &url)
{
    ServerConnection server(ServerUrl::parse(url));
    QList<QVariantList> shape =
        server.exec(u"SELECT z, count(*) FROM tb_ch WHERE zn = $1 GROUP BY z ORDER BY z"_s, {Serial});
    shape += server.exec(u"SELECT count(*) FROM tb_pr WHERE zn = $1"_s, {Serial});
    return shape;
}

void TestCliServerFaults::verifyWholeZReports()
{
    const QList<QVariantList> shape = journalShape(m_url);
    for (qsizetype i = 0; i + 1 < shape.size(); ++i)
        QVERIFY2(m_wholeShape.contains(shape[i]),
                 qPrintable(u"Z report %1 holds %2 documents"_s.arg(shape[i][0].toString(), shape[i][1].toString())));
}

// kill -9 in the middle of a download: the server releases the register's
// lock with the dead connection, and the next run finishes the journal.
void TestCliServerFaults::killedDownloadResumes()
{
    SimulatedRegister reg;
    startRegister(reg, m_url, 150);
    QProcess first;
    startDownload(first);
    first.kill();
    QVERIFY(first.waitForFinished());
    // Each stored Z report is whole even before the rest is fetched.
    verifyWholeZReports();

    // The server notices the dead connection a moment later.
    const QDeadlineTimer deadline(30000);
    while (count(u"SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"_s, {}) > 0) {
        QVERIFY2(!deadline.hasExpired(), "the killed download's lock stayed");
        QThread::msleep(20);
    }
    QProcess second;
    second.start(cli(), {u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_url});
    QVERIFY(second.waitForFinished(120000));
    QVERIFY2(second.exitCode() == 0, second.readAllStandardOutput().constData());
    QCOMPARE(journalShape(m_url), m_wholeShape);
}

// The server ends the download's connection (as a server that stops does):
// the run says so and fails, the Z reports stored before stay, and a run
// after stores the rest.
void TestCliServerFaults::lostServerKeepsWhatWasCommitted()
{
    SimulatedRegister reg;
    startRegister(reg, m_url, 150);
    QProcess cut;
    startDownload(cut);
    {
        ServerConnection server(ServerUrl::parse(m_url));
        server.exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                    " WHERE datname = current_database() AND pid <> pg_backend_pid()"_s);
    }
    QVERIFY(cut.waitForFinished(60000));
    const QString out = QString::fromUtf8(cut.readAllStandardOutput());
    QVERIFY2(cut.exitStatus() == QProcess::NormalExit && cut.exitCode() == 1, qPrintable(out));
    QVERIFY2(out.contains(u"Ошибка"_s), qPrintable(out));
    QVERIFY(count(u"SELECT count(DISTINCT z) FROM tb_ch WHERE zn = $1"_s) >= 2);
    verifyWholeZReports();

    QProcess again;
    again.start(cli(), {u"journal"_s, u"update"_s, u"--zn"_s, Serial, u"--db"_s, m_url});
    QVERIFY(again.waitForFinished(120000));
    QVERIFY2(again.exitCode() == 0, again.readAllStandardOutput().constData());
    QCOMPARE(journalShape(m_url), m_wholeShape);
}

QTEST_GUILESS_MAIN(TestCliServerFaults)
#include "tst_cliserverfaults.moc"

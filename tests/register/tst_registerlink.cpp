/*
 * Tests the register link end to end against a SimulatedRegister that each test starts with its
 * own options, so the register's faults are set per case. The tests cover the exact bytes of reads
 * and writes, digest answers to the register's challenges, the panel fields a check fills,
 * stopping, time-outs, hostile answers, and the headings and second lines of every failure report.
 * Each command runs inside a Run, and the test then inspects the log lines and prompts it left.
 * RegisterClient's time-out and deadline are static and shared by all tests, so tests that shorten
 * them rely on cleanup() to put them back before the next test.
 */
#include "SimulatedRegister.h"
#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/CancelToken.h"
#include "core/RecordingPrompts.h"
#include "register/AnswerText.h"
#include "register/ClearGoodsTable.h"
#include "register/LinkFailure.h"
#include "register/PcRegistration.h"
#include "register/RegisterCheck.h"
#include "register/RegisterClient.h"
#include "register/RegisterError.h"
#include "register/RegisterHeader.h"
#include "register/RegisterLink.h"
#include "register/RegisterPanel.h"

#include <QElapsedTimer>
#include <QTest>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace
{
// One command run: its log, prompts and "Стоп", and the top panel its checks fill.
struct Run {
    ActivityLog log;
    RecordingPrompts prompts;
    CancelToken stop;
    // The context holds references to log and prompts and a pointer to stop, so these members must
    // stay declared above it: members are built in declaration order, and a reordering would hand
    // the context members that do not exist yet.
    CommandContext context{log, prompts, &stop};
    RegisterPanel panel;

    // The first callback marks the panel as being checked, the second copies in the state that was
    // read; both capture this, so the Run must outlive the check that calls them.
    CheckListener panelListener()
    {
        return {[this] { panel.checking(); }, [this](const RegisterState &state) { panel.take(state); }};
    }

    bool logHas(const QString &line) const { return log.lines().contains(line); }
    // Only prompts captioned "Ошибка" count, and only their first line is kept: tests compare the
    // program's heading, while the second line carries curl or zlib detail that differs from run
    // to run.
    QStringList errorMessages() const
    {
        QStringList out;
        for (const auto &p : prompts.messages())
            if (p.caption == QStringLiteral("Ошибка"))
                out << p.text.section(QLatin1Char('\n'), 0, 0); // without the detail
        return out;
    }
};

// The heading for a link fault that has no more specific one, for example a status 500 or an SSL
// connect error in the tables below.
const QString GeneralLinkFailure = QStringLiteral("Нет связи с РРО. Проверте настройки");
const QString Password = QStringLiteral("4321");

// A register given by its address alone, as `--ip` gives it: the exchanges as they are.
RegisterTarget targetOf(const SimulatedRegister &sim, const QString &password)
{
    // The first field is left empty and the simulator's address goes in unchanged, so reports name
    // the register "по адресу" plus that address (see refusedPassword).
    return {QString(), sim.address(), password};
}

// The raw bytes of each request the simulator logged, kept in log order, so tests can index them
// as challenge, answer, challenge, answer.
QList<QByteArray> requestsOf(const SimulatedRegister &sim)
{
    QList<QByteArray> out;
    for (const LoggedRequest &r : sim.requestLog())
        out << r.raw;
    return out;
}

// A loopback port nobody listens on.
int closedPort()
{
    // A zeroed address has port 0, so bind lets the kernel choose a free port; getsockname reads
    // which one, and close releases it with nothing listening there.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}
} // namespace

class TestRegisterLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this after every test function; it restores the shared time-out of 10 s and deadline
    // of 60 s that timeOut, hostileAnswers and linkFailures lower, so later tests do not inherit
    // them.
    void cleanup()
    {
        RegisterClient::setTimeout(10s);
        RegisterClient::setDeadline(60s);
    }

    // Each client step starts unauthenticated: every request is challenged once
    // and repeated with the digest answer, with the wire details of a register
    // exchange.
    void checkOverTheWire()
    {
        // Started with only a password, the simulator challenges every request that arrives
        // without a valid digest.
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList({QStringLiteral("--password"), Password})), qPrintable(sim.errorString()));
        Run run;
        QVERIFY(checkRegister(run.context, targetOf(sim, Password)).read());
        const QList<QByteArray> requests = requestsOf(sim);
        // Two steps of two sends each: status unanswered, status with digest, state unanswered,
        // state with digest, so index 0 and 1 are /cgi/status and 2 and 3 are /cgi/state.
        QCOMPARE(requests.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QByteArray &r = requests[i];
            const QByteArray path = i < 2 ? "/cgi/status" : "/cgi/state";
            QVERIFY2(r.startsWith(QByteArray("GET " + path + " HTTP/1.1\r\n")), r.constData());
            QVERIFY(r.contains(QByteArray("\r\nHost: " + sim.address().toLatin1() + "\r\n")));
            QVERIFY(r.contains(QByteArray("\r\nReferer: http://" + sim.address().toLatin1() + "/index.html\r\n")));
            QVERIFY(r.contains("\r\nAccept-Encoding: gzip, deflate, sdch, identity\r\n"));
            // Only odd indices, the repeated sends, may carry the digest header; a client that
            // sent Authorization up front or never answered fails here.
            QCOMPARE(r.contains("\r\nAuthorization: Digest username=\"1\""), i % 2 == 1);
            QVERIFY(!r.contains("Cookie"));
        }
        // The link-check line appears exactly twice in the log.
        QCOMPARE(run.log.lines().count(QStringLiteral("проверка связи с рро")), 2);
        QVERIFY(run.logHas(QStringLiteral("http://%1___%1").arg(sim.address())));
        QVERIFY(run.logHas(QStringLiteral("Get запрос /cgi/status ")));
        QVERIFY(run.logHas(QStringLiteral("Get запрос /cgi/state ")));
        // The address is taken out first: its port may hold the password's digits.
        for (const QString &line : run.log.lines())
            QVERIFY(!QString(line).remove(sim.address()).contains(Password));
    }

    // Writes go as HTTP/1.0 POSTs on a fresh connection, the override value with
    // its leading blank, a Content-Type only where one is given.
    void writeOverTheWire_data()
    {
        // The override values start with a blank, and the test expects that blank on the wire, as
        // in "X-HTTP-Method-Override:  PATCH".
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("body");
        // A PATCH with one goods record and no Content-Type, a PUT with a form Content-Type, and a
        // plain POST with neither header.
        QTest::newRow("patch") << QStringLiteral(" PATCH") << QString()
                               << QByteArray("[{\"Code\":7,\"Name\":\"x\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":0,"
                                             "\"Qty\":0,\"Flg\":0}]");
        QTest::newRow("put") << QStringLiteral(" PUT") << QStringLiteral("application/x-www-form-urlencoded")
                             << QByteArray("[]");
        QTest::newRow("plain post") << QString() << QString() << QByteArray("[]");
    }
    void writeOverTheWire()
    {
        QFETCH(QString, override);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, body);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList({QStringLiteral("--password"), Password})), qPrintable(sim.errorString()));
        Run run;
        // The client is set up and authorised before the write; the write is then challenged once
        // and sent again, which is why two requests are expected.
        auto client = httpsetup(run.context, targetOf(sim, Password));
        IdHTTP1Authorization(*client, run.context, targetOf(sim, Password));
        client->RegisterWrite(QStringLiteral("/cgi/tbl/PLU"), body, override, contentType);
        const QList<QByteArray> requests = requestsOf(sim);
        QCOMPARE(requests.size(), 2);
        for (const QByteArray &r : requests) {
            // Both sends, challenged and answered, must carry identical request lines and bodies,
            // with Content-Length equal to the body's byte count.
            QVERIFY2(r.startsWith("POST /cgi/tbl/PLU HTTP/1.0\r\n"), r.constData());
            QVERIFY(r.contains("\r\nConnection: keep-alive\r\n"));
            QVERIFY(!r.contains("\r\nExpect:"));
            QVERIFY(r.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n")));
            QVERIFY(r.endsWith(QByteArray("\r\n\r\n" + body)));
            if (override.isEmpty())
                QVERIFY(!r.contains("X-HTTP-Method-Override"));
            else
                QVERIFY(r.contains(QByteArray("\r\nX-HTTP-Method-Override: " + override.toLatin1() + "\r\n")));
            if (contentType.isEmpty())
                QVERIFY(!r.contains("Content-Type"));
            else
                QVERIFY(r.contains(QByteArray("\r\nContent-Type: " + contentType.toLatin1() + "\r\n")));
        }
        // Only the second send answers the challenge, and the log records a single digest
        // authentication.
        QVERIFY(requests[1].contains("Authorization: Digest username=\"1\""));
        QCOMPARE(run.log.lines().count(QStringLiteral("Аутентификация Digest")), 1);
    }

    // A wrong password is answered three times (four sends), then the check ends
    // naming the refused password and the register; a password of blanks is not
    // answered at all.
    void refusedPassword_data()
    {
        // sends counts every request the simulator received: a wrong password gives 4, the first
        // plus three answered challenges, while blanks or an empty password give 1, the challenge
        // left unanswered.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("sends");
        QTest::newRow("wrong, by address") << QStringLiteral("1111") << QString() << 4;
        QTest::newRow("wrong, listed register") << QStringLiteral("1111") << QStringLiteral("ПН4000000111") << 4;
        QTest::newRow("blanks") << QStringLiteral("   ") << QString() << 1;
        QTest::newRow("empty") << QString() << QStringLiteral("ПН4000000111") << 1;
    }
    void refusedPassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, serial);
        QFETCH(int, sends);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList({QStringLiteral("--password"), Password})), qPrintable(sim.errorString()));
        Run run;
        // zn carries the serial; an empty one makes the message name the register by its address
        // instead.
        RegisterTarget target = targetOf(sim, password);
        target.zn = serial;
        QVERIFY(!checkRegister(run.context, target).read());
        QCOMPARE(requestsOf(sim).size(), sends);
        QVERIFY(run.logHas(QStringLiteral("Неверный пароль оператора РРО")));
        // With no serial, "1111" by address ends in "Неверный пароль оператора РРО по адресу "
        // plus the address; with ПН4000000111 the serial follows the heading.
        const QString named = serial.isEmpty() ? QStringLiteral("по адресу ") + sim.address() : serial;
        QCOMPARE(run.errorMessages(), QStringList{QStringLiteral("Неверный пароль оператора РРО ") + named});
    }

    // The write path answers a wrong password three times too, each challenge
    // logged, and clearing ends in the wrong-password message.
    void clearWithWrongPassword()
    {
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList({QStringLiteral("--password"), Password})), qPrintable(sim.errorString()));
        Run run;
        // Clearing uses the write path, and "1111" is refused three times after the first send.
        clearGoodsTable(run.context, targetOf(sim, QStringLiteral("1111")));
        QCOMPARE(requestsOf(sim).size(), 4);
        QCOMPARE(run.log.lines().count(QStringLiteral("Аутентификация Digest")), 3);
        QCOMPARE(run.errorMessages(),
                 QStringList{QStringLiteral("Неверный пароль оператора РРО по адресу ") + sim.address()});
        // No answer was ever accepted, so the log must not record a register answer.
        QVERIFY(!run.logHas(QStringLiteral("ответ РРО:")));
    }

    // The check against register states and faults. Before it, the top panel
    // shows register A's check.
    void check_data()
    {
        // The Run's panel starts with register A's values, so each row shows which panel fields
        // the check replaced and which it left as they were.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("label1");
        QTest::addColumn<QString>("label3");
        QTest::addColumn<QString>("labelStat");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("linkFailure"); // the message's first line, %1 the address
        const QString a1 = QStringLiteral("A-model"), aSerial = QStringLiteral("A-serial"),
                      aStat = QStringLiteral("  сообщение A"), ppo = QStringLiteral("PPO");
        // Options b make the simulator report model MG-02 and serial ПН0001; each row appends its
        // fault options to b.
        const QStringList b{QStringLiteral("--model"), QStringLiteral("MG-02"), QStringLiteral("--serial"),
                            QStringLiteral("ПН0001")};
        QTest::newRow("reports model, serial and no message") << b << true << "MG-02"
                                                              << "ПН0001" << QString() << "ПН0001" << QString();
        // The same check must succeed when the simulator asks for the MD5-sess digest variant.
        QTest::newRow("MD5-sess") << b + QStringList{u"--algorithm"_s, u"MD5-sess"_s} << true << "MG-02"
                                  << "ПН0001" << QString() << "ПН0001" << QString();
        QTest::newRow("two messages: the second shows")
            << b + QStringList{u"--message"_s, u"перша"_s, u"--message"_s, u"друга"_s} << true << "MG-02"
            << "ПН0001"
            << "  сообщение друга"
            << "ПН0001" << QString();
        // Here the model is updated and the serial label becomes PPO, but foundSerial keeps
        // A-serial because a serial that comes as the last key is not accepted.
        QTest::newRow("serial as last key is not taken")
            << b + QStringList{u"--serial-last"_s} << true << "MG-02" << ppo << QString() << aSerial << QString();
        // An empty status answer leaves model, message and foundSerial at A's values, sets the
        // serial label to PPO and shows no error.
        QTest::newRow("empty status stops quietly")
            << b + QStringList{u"--empty"_s, u"/cgi/status"_s} << true << a1 << ppo << aStat << aSerial << QString();
        QTest::newRow("state not JSON") << b + QStringList{u"--garbage"_s, u"/cgi/state"_s} << true << a1 << ppo
                                        << QString() << aSerial << QString();
        // A status of 500 gives the same panel as an empty status but also the general
        // link-failure heading.
        QTest::newRow("status 500") << b + QStringList{u"--fail"_s, u"/cgi/status=500"_s} << true << a1 << ppo << aStat
                                    << aSerial << GeneralLinkFailure;
        QTest::newRow("state 500") << b + QStringList{u"--fail"_s, u"/cgi/state=500"_s} << true << a1 << ppo << aStat
                                   << aSerial << GeneralLinkFailure;
        // The simulator drops the connection after one request, which leads to the heading about
        // an interrupted connection.
        QTest::newRow("connection dropped") << b + QStringList{u"--drop-after"_s, u"1"_s} << true << a1 << ppo << aStat
                                            << aSerial << u"Соединение с РРО по адресу %1 прервано"_s;
        QTest::newRow("unreachable") << b << false << a1 << ppo << aStat << aSerial
                                     << u"РРО не отвечает по адресу %1"_s;
    }
    void check()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, reachable);
        QFETCH(QString, label1);
        QFETCH(QString, label3);
        QFETCH(QString, labelStat);
        QFETCH(QString, serial);
        QFETCH(QString, linkFailure);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options + QStringList{QStringLiteral("--password"), Password})),
                 qPrintable(sim.errorString()));
        RegisterTarget target = targetOf(sim, Password);
        if (!reachable)
            target.ip = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        Run run;
        // Four values: model, serial label, message and found serial, matching the panel fields
        // compared below.
        run.panel = {QStringLiteral("A-model"), QStringLiteral("A-serial"), QStringLiteral("  сообщение A"),
                     QStringLiteral("A-serial")};
        checkRegister(run.context, target, run.panelListener());
        QCOMPARE(run.panel.model, label1);
        QCOMPARE(run.panel.serial, label3);
        QCOMPARE(run.panel.message, labelStat);
        QCOMPARE(run.panel.foundSerial, serial);
        QCOMPARE(run.errorMessages(),
                 linkFailure.isEmpty() ? QStringList{} : QStringList{linkFailure.replace(u"%1"_s, target.ip)});
        // The "Нет связи с РРО" log line appears exactly in the rows that expect an error box.
        QCOMPARE(run.logHas(QStringLiteral("Нет связи с РРО")), !linkFailure.isEmpty());
    }

    // A register that does not answer within the time-out ends in the
    // link-failure report instead of waiting on.
    void timeOut()
    {
        // 300 ms against a register that waits 5000 ms before answering, so the read time-out must
        // end the check long before the answer would come.
        RegisterClient::setTimeout(300ms);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(
                     {QStringLiteral("--password"), Password, QStringLiteral("--delay-ms"), QStringLiteral("5000")})),
                 qPrintable(sim.errorString()));
        Run run;
        QVERIFY(!checkRegister(run.context, targetOf(sim, Password)).read());
        QCOMPARE(run.errorMessages(),
                 QStringList{QStringLiteral("Время ожидания ответа РРО по адресу %1 истекло").arg(sim.address())});
    }

    // "Стоп" ends the exchange in flight at once, whatever the register does
    // meanwhile, and is no failure to report.
    void stopEndsTheExchange_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("write"); // the write path: a wait after the challenge
        QTest::newRow("trickling answer") << QStringList{u"--trickle"_s, u"/cgi/state"_s} << false;
        QTest::newRow("slow answer") << QStringList{u"--delay-ms"_s, u"5000"_s} << false;
        QTest::newRow("write after the challenge") << QStringList{u"--delay-ms"_s, u"200"_s} << true;
    }
    void stopEndsTheExchange()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, write);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options + QStringList{QStringLiteral("--password"), Password})),
                 qPrintable(sim.errorString()));
        Run run;
        QElapsedTimer clock;
        clock.start();
        // A second thread presses "Стоп" 400 ms after the start, while the exchange is still
        // waiting on the register.
        std::thread stopper([&run] {
            std::this_thread::sleep_for(400ms);
            run.stop.cancel();
        });
        if (write)
            clearGoodsTable(run.context, targetOf(sim, Password));
        else
            QCOMPARE(checkRegister(run.context, targetOf(sim, Password)).outcome, CheckResult::LinkFailed);
        const qint64 took = clock.elapsed();
        stopper.join();
        // Stopping at 400 ms must end the call within 1400 ms in all; a client that waited for the
        // 5000 ms delay or the trickle would run over.
        QVERIFY2(took < 1400, qPrintable(QString::number(took)));
        // A stop is not a failure, so no prompt at all is shown, not even an error box.
        QVERIFY(run.prompts.messages().isEmpty());
        QVERIFY(run.logHas(QStringLiteral("Запрос к РРО остановлен")));
        // Nothing goes out after the stop.
        for (const LoggedRequest &r : sim.requestLog())
            QVERIFY(r.header("Authorization").isNull() || r.method == "GET");
    }

    // Hostile or broken answers end the exchange with a report that says what
    // happened in the program's own words first, the detail on a second line,
    // also in the program's words (no library's English text).
    void hostileAnswers_data()
    {
        // path is the resource read raw; inflate says whether the body is then unpacked as a
        // compressed table.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inflate");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("detail"); // how the second line begins
        const QString tooLarge = QStringLiteral("Ответ РРО слишком велик");
        const QString damaged = QStringLiteral("Ответ РРО повреждён");
        // 80 KB on the wire that inflate to 80 MiB.
        QTest::newRow("inflates without end") << QStringList{u"--bomb"_s, u"/cgi/tbl"_s} << "/cgi/tbl" << true
                                              << tooLarge << tooLarge << "распакованная таблица больше 64 МБ";
        QTest::newRow("broken zlib stream") << QStringList{u"--garbage"_s, u"/cgi/tbl"_s} << "/cgi/tbl" << true
                                            << damaged << damaged << "сжатая таблица: поток испорчен (код zlib -3)";
        QTest::newRow("answer over 64 MiB") << QStringList{u"--oversize"_s, u"/cgi/state"_s} << "/cgi/state" << false
                                            << tooLarge << tooLarge << "ответ больше 64 МБ";
        // 40 header lines of 64 KiB, each within what curl takes alone.
        QTest::newRow("huge header") << QStringList{u"--huge-header"_s, u"/cgi/state"_s} << "/cgi/state" << false
                                     << tooLarge << tooLarge << "заголовок ответа больше 256 КБ";
        // One line of a megabyte, over curl's own limit.
        QTest::newRow("huge challenge") << QStringList{u"--huge-challenge"_s} << "/cgi/state" << false << tooLarge
                                        << tooLarge << "заголовок ответа больше";
    }
    void hostileAnswers()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, path);
        QFETCH(bool, inflate);
        QFETCH(QString, heading);
        QFETCH(QString, log);
        QFETCH(QString, detail);
        // Time enough for the simulator to make a large answer on a busy machine.
        RegisterClient::setTimeout(8s);
        RegisterClient::setDeadline(8s);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options + QStringList{QStringLiteral("--password"), Password})),
                 qPrintable(sim.errorString()));
        Run run;
        // The client is not authorised first, so the first send draws the challenge; the
        // huge-challenge row relies on this.
        auto client = httpsetup(run.context, targetOf(sim, Password));
        // guardedExchange returns false when the exchange failed and shows one report; the test
        // then checks that report line by line.
        QVERIFY(!guardedExchange(run.context, [&] {
            const QByteArray body = client->RegisterGetRaw(path);
            if (inflate)
                InflateToText(body);
        }));
        QCOMPARE(run.prompts.messages().size(), 1);
        const QStringList lines = run.prompts.messages().constFirst().text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0) == heading, qPrintable(lines.join(u" / "_s)));
        QVERIFY2(lines.at(1).startsWith(detail), qPrintable(lines.at(1)));
        // Any run of three or more Latin letters other than "curl" and "zlib" counts as library
        // English in the detail line.
        static const QRegularExpression englishWord(QStringLiteral("\\b(?!curl\\b|zlib\\b)[A-Za-z]{3,}"));
        QVERIFY2(!lines.at(1).contains(englishWord), qPrintable(lines.at(1)));
        // The log carries the same heading as the message box.
        QVERIFY(run.logHas(log));
    }

    // A transfer that ends without an answer says first, in the program's
    // words, what happened at the register's address; curl's own text (or the
    // limit our wait ran into) is the detail on the second line.
    void linkFailures_data()
    {
        QTest::addColumn<QStringList>("options"); // empty: nobody listens at the address
        QTest::addColumn<QString>("heading");     // %1 the register's address
        QTest::addColumn<QString>("detail");      // how the second line begins
        // Nobody listens here, so the detail is curl's own connect text, with the port left open
        // since it changes each run.
        QTest::newRow("register switched off") << QStringList() << "РРО не отвечает по адресу %1"
                                               << "Failed to connect to 127.0.0.1 port ";
        QTest::newRow("connection dropped")
            << QStringList{u"--drop-after"_s, u"0"_s} << "Соединение с РРО по адресу %1 прервано"
            << "Empty reply from server";
        // 5000 ms of silence against the 500 ms time-out set below gives the detail "ни байта за
        // 0.5 с".
        QTest::newRow("no answer in time")
            << QStringList{u"--delay-ms"_s, u"5000"_s} << "Время ожидания ответа РРО по адресу %1 истекло"
            << "ни байта за 0.5 с";
        // A byte every 300 ms never trips the read time-out; the deadline ends it.
        QTest::newRow("trickling answer")
            << QStringList{u"--trickle"_s, u"/cgi/state"_s} << "Время ожидания ответа РРО по адресу %1 истекло"
            << "ответ не получен за";
    }
    void linkFailures()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, heading);
        QFETCH(QString, detail);
        // 500 ms per read and 1500 ms for the whole answer; the trickle row needs the deadline to
        // be the shorter limit to reach.
        RegisterClient::setTimeout(500ms);
        RegisterClient::setDeadline(1500ms);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options + QStringList{QStringLiteral("--password"), Password})),
                 qPrintable(sim.errorString()));
        RegisterTarget target = targetOf(sim, Password);
        // An empty option list stands for a switched-off register: the target is moved to a closed
        // loopback port.
        if (options.isEmpty())
            target.ip = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        Run run;
        QCOMPARE(checkRegister(run.context, target).outcome, CheckResult::LinkFailed);
        QCOMPARE(run.prompts.messages().size(), 1);
        QCOMPARE(run.prompts.messages().constFirst().caption, QStringLiteral("Ошибка"));
        const QStringList lines = run.prompts.messages().constFirst().text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        // heading has %1 for the address, filled with target.ip so the closed-port address is what
        // is expected.
        QCOMPARE(lines.at(0), heading.arg(target.ip));
        QVERIFY2(lines.at(1).startsWith(detail), qPrintable(lines.at(1)));
        QVERIFY(run.logHas(QStringLiteral("Нет связи с РРО")));
    }

    // The kinds no loopback register can show: a name the network does not
    // know, and a connection that was never taken within the time-out.
    void linkFailureHeadings_data()
    {
        // connected says whether a connection was made before the failure; with the same time-out
        // code it chooses between "does not answer" and "waiting for an answer expired".
        QTest::addColumn<int>("curlCode");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("heading");
        QTest::newRow("name not found") << int(CURLE_COULDNT_RESOLVE_HOST) << false
                                        << "Адрес РРО «kassa.local» не найден";
        QTest::newRow("connecting timed out")
            << int(CURLE_OPERATION_TIMEDOUT) << false << "РРО не отвечает по адресу kassa.local";
        QTest::newRow("answer timed out")
            << int(CURLE_OPERATION_TIMEDOUT) << true << "Время ожидания ответа РРО по адресу kassa.local истекло";
        QTest::newRow("other fault") << int(CURLE_SSL_CONNECT_ERROR) << true << GeneralLinkFailure;
    }
    void linkFailureHeadings()
    {
        QFETCH(int, curlCode);
        QFETCH(bool, connected);
        QFETCH(QString, heading);
        // The failure is built straight from a curl code, a connected flag and curl's text, so no
        // network is needed; every kind maps to NoLink.
        const RegisterError error = LinkFailure::error({curlCode, connected, QStringLiteral("curl's own words")},
                                                       QStringLiteral("kassa.local"));
        QCOMPARE(error.kind(), RegisterError::NoLink);
        // The text is the heading, a line break, then curl's words unchanged as the detail.
        QCOMPARE(error.text(), heading + QStringLiteral("\ncurl's own words"));
    }

    // A body of more than a megabyte is read whole.
    void largeAnswer()
    {
        QStringList options{QStringLiteral("--password"), Password};
        // Twelve messages of 50,000 letters each, every one suffixed with its index, make a status
        // answer far larger than a small buffer.
        const QString filler(50000, u'я');
        for (int i = 0; i < 12; ++i)
            options << QStringLiteral("--message") << filler + QString::number(i);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options)), qPrintable(sim.errorString()));
        Run run;
        const CheckResult check = checkRegister(run.context, targetOf(sim, Password));
        QVERIFY(check.read());
        // Only the last message, with index 11, is shown, so its whole text arriving proves the
        // body was read to the end.
        QCOMPARE(check.state.message, QStringLiteral("  сообщение ") + filler + QStringLiteral("11"));
    }

    void registration_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("register") << false;
        QTest::newRow("cancel") << true;
    }
    void registration()
    {
        QFETCH(bool, cancel);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList({QStringLiteral("--password"), Password})), qPrintable(sim.errorString()));
        Run run;
        // Cancelling sends register?clear and should leave no permitted addresses, while
        // registering adds the loopback address the test connects from.
        if (cancel)
            cancelComputerRegistration(run.context, targetOf(sim, Password));
        else
            registerComputer(run.context, targetOf(sim, Password));
        const QList<RecordingPrompts::Prompt> messages = run.prompts.messages();
        QCOMPARE(messages.size(), 1);
        // The result goes out as a single message captioned with the register's name, not as an
        // error.
        QCOMPARE(messages[0].caption, QStringLiteral("РРО «ОРНЕТА»"));
        // The addresses as a list, one a line; the log keeps the answer as it came.
        QCOMPARE(messages[0].text, cancel ? QStringLiteral("Разрешённых адресов в РРО нет")
                                          : QStringLiteral("Разрешённые адреса РРО:\n127.0.0.1"));
        // Three link-check lines appear in the log.
        QCOMPARE(run.log.lines().count(QStringLiteral("проверка связи с рро")), 3);
        QVERIFY(run.logHas(cancel ? QStringLiteral("Get запрос /cgi/proc/register?clear ")
                                  : QStringLiteral("Get запрос /cgi/proc/register ")));
        QVERIFY(run.logHas(QStringLiteral("Get запрос /cgi/tbl/whiteIP ")));
        // The log keeps the whiteIP answer as raw JSON, while the message shows one address per
        // line.
        QVERIFY(run.logHas(cancel ? QStringLiteral("[]") : QStringLiteral("[{\"id\":1,\"IP\":\"127.0.0.1\"}]")));
    }

    // The permitted-address list read from what the register sent: a broken
    // or hostile answer is refused with what is wrong, never shown raw.
    void permittedAddresses_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("addresses");
        // Four outcomes are possible: read, any error, a specific error prefix, and 1001 entries,
        // where the error reports the count.
        QTest::addColumn<QString>("error"); // how the error begins ("*": any error); empty: read
        QTest::newRow("two") << R"([{"id":1,"IP":"127.0.0.1"},{"id":2,"IP":"192.168.0.17"}])"
                             << QStringList{u"127.0.0.1"_s, u"192.168.0.17"_s} << QString();
        QTest::newRow("none") << "[]" << QStringList() << QString();
        QTest::newRow("not JSON") << "<html>" << QStringList() << "*";
        QTest::newRow("an object") << R"({"IP":"127.0.0.1"})" << QStringList() << "ожидался массив JSON";
        QTest::newRow("entry without IP")
            << R"([{"id":1,"IP":"127.0.0.1"},{"id":2}])" << QStringList() << "запись 2 не содержит адреса";
        // An IP given as a number, holding a line break or 1024 characters long is rejected like a
        // missing one, so nothing raw or oversized reaches the message.
        QTest::newRow("IP a number") << R"([{"id":1,"IP":127}])" << QStringList() << "запись 1 не содержит адреса";
        QTest::newRow("IP with a line break")
            << R"([{"id":1,"IP":"1.2.3.4\nЗаписано"}])" << QStringList() << "запись 1 не содержит адреса";
        QTest::newRow("IP of a kilobyte") << QStringLiteral(R"([{"id":1,"IP":"%1"}])").arg(QString(1024, u'9'))
                                          << QStringList() << "запись 1 не содержит адреса";
        QStringList many;
        // 1001 identical entries, each one valid alone, so the rejection can only come from their
        // count.
        for (int i = 0; i < 1001; ++i)
            many << QStringLiteral(R"({"IP":"10.0.0.1"})");
        QTest::newRow("1001 entries") << QLatin1Char('[') + many.join(QLatin1Char(',')) + QLatin1Char(']')
                                      << QStringList() << "адресов в ответе 1001";
    }
    void permittedAddresses()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, addresses);
        QFETCH(QString, error);
        QStringList read;
        QString why;
        // The return value is true only for rows that expect no error, and read must stay empty
        // whenever reading fails.
        QCOMPARE(readPermittedAddresses(answer, &read, &why), error.isEmpty());
        QCOMPARE(read, addresses);
        if (error.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QVERIFY2(!why.isEmpty() && (error == u"*"_s || why.startsWith(error)), qPrintable(why));
    }

    // A list the register sent broken ends in a message captioned "Ошибка" that
    // says so, not in the raw text.
    void brokenPermittedAddresses()
    {
        SimulatedRegister sim;
        // Only the whiteIP answer is garbage; the register call itself succeeds, so the failure
        // comes from reading the list.
        QVERIFY2(sim.start({u"--password"_s, Password, u"--garbage"_s, u"/cgi/tbl/whiteIP"_s}),
                 qPrintable(sim.errorString()));
        Run run;
        registerComputer(run.context, targetOf(sim, Password));
        QCOMPARE(run.prompts.messages().size(), 1);
        QCOMPARE(run.errorMessages(), QStringList{u"Список разрешённых адресов РРО не прочитан"_s});
    }

    // The first request is guarded, the permitted-address read is not: its
    // failure is an error for the top-level handler, without the link-failure box.
    void registrationFailures()
    {
        {
            // A 500 on the unguarded whiteIP read propagates as an AppError: no prompt is shown
            // and no link-failure line is logged.
            SimulatedRegister sim;
            QVERIFY2(sim.start(QStringList({QStringLiteral("--password"), Password, QStringLiteral("--fail"),
                                            QStringLiteral("/cgi/tbl/whiteIP=500")})),
                     qPrintable(sim.errorString()));
            Run run;
            QVERIFY_THROWS_EXCEPTION(AppError, registerComputer(run.context, targetOf(sim, Password)));
            QVERIFY(run.prompts.messages().isEmpty());
            QVERIFY(!run.logHas(QStringLiteral("Нет связи с РРО")));
        }
        {
            // A 500 on the guarded register request shows the general link-failure box, and the
            // whiteIP read is never attempted.
            SimulatedRegister sim;
            QVERIFY2(sim.start(QStringList({QStringLiteral("--password"), Password, QStringLiteral("--fail"),
                                            QStringLiteral("/cgi/proc/register=500")})),
                     qPrintable(sim.errorString()));
            Run run;
            registerComputer(run.context, targetOf(sim, Password));
            QCOMPARE(run.errorMessages(), QStringList{GeneralLinkFailure});
            QVERIFY(!run.logHas(QStringLiteral("Get запрос /cgi/tbl/whiteIP ")));
        }
    }

    void header_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("inf");
        // Each line is sent to the simulator as one --header-line option.
        QStringList five{u"ТОВ \"Ромашка\""_s, u"м. Київ"_s, u"вул. Садова, 5"_s, u"ПН 1234567890"_s, u"Дякуємо!"_s};
        // The quotes come back escaped with a backslash, and every line, the last included, ends
        // in CRLF.
        QTest::newRow("five lines")
            << five
            << QStringLiteral("ТОВ \\\"Ромашка\\\"\r\nм. Київ\r\nвул. Садова, 5\r\nПН 1234567890\r\nДякуємо!\r\n");
        const QString long1(200, u'а'), long2(200, u'б');
        // 200 + 2 + 200 = 402 characters joined, cut to the first 255.
        QTest::newRow("longer than 255") << QStringList{long1, long2}
                                         << QString(long1 + QStringLiteral("\r\n") + long2).left(255);
    }
    void header()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, inf);
        QStringList options{QStringLiteral("--password"), Password};
        for (const QString &line : lines)
            options << QStringLiteral("--header-line") << line;
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options)), qPrintable(sim.errorString()));
        Run run;
        // The header text is returned, and a successful read shows no prompt.
        QCOMPARE(readRegisterHeader(run.context, targetOf(sim, Password)), inf);
        QVERIFY(run.prompts.messages().isEmpty());
    }

    void headerFailure_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("stored");
        // A 500 throws AppError; a non-JSON answer is taken as a header with no lines and returns
        // an empty string. Neither one shows a prompt.
        QTest::newRow("500") << QStringList{u"--fail"_s, u"/cgi/tbl/Hdr=500"_s} << false;
        QTest::newRow("not JSON") << QStringList{u"--garbage"_s, u"/cgi/tbl/Hdr"_s} << true;
    }
    // A failed header read stores nothing; an answer without header lines stores
    // an empty header.
    void headerFailure()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, stored);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options + QStringList{QStringLiteral("--password"), Password})),
                 qPrintable(sim.errorString()));
        Run run;
        if (stored)
            QCOMPARE(readRegisterHeader(run.context, targetOf(sim, Password)), QString());
        else
            QVERIFY_THROWS_EXCEPTION(AppError, readRegisterHeader(run.context, targetOf(sim, Password)));
        QVERIFY(run.prompts.messages().isEmpty());
    }

    // Clearing takes whatever the register answers and reports completion; only a
    // failed exchange gives the link-failure report.
    void clear_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("completed");
        // The simulator starts with 20 sample goods; a garbage answer still counts as completion,
        // while a 500 does not.
        QTest::newRow("cleared") << QStringList{} << true;
        QTest::newRow("garbage answer") << QStringList{u"--garbage"_s, u"/cgi/tbl/PLU"_s} << true;
        QTest::newRow("500") << QStringList{u"--fail"_s, u"/cgi/tbl/PLU=500"_s} << false;
    }
    void clear()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, completed);
        SimulatedRegister sim;
        QVERIFY2(sim.start(QStringList(options + QStringList{QStringLiteral("--password"), Password,
                                                             QStringLiteral("--sample-goods"), QStringLiteral("20")})),
                 qPrintable(sim.errorString()));
        Run run;
        clearGoodsTable(run.context, targetOf(sim, Password));
        // lastMessage gives caption and text joined by ": "; only the first line is compared,
        // leaving out any detail.
        const QString last = run.prompts.lastMessage().section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(last, completed ? QStringLiteral("РРО «ОРНЕТА»: завершено")
                                 : QStringLiteral("Ошибка: ") + GeneralLinkFailure);
        QCOMPARE(run.logHas(QStringLiteral("ответ РРО:")), completed);
        // A second Run with a new client reads the goods table again, confirming that the 20
        // sample goods were really removed.
        if (completed && options.isEmpty()) {
            Run after;
            auto client = httpsetup(after.context, targetOf(sim, Password));
            QCOMPARE(client->RegisterGet(QStringLiteral("/cgi/tbl/PLU")), QStringLiteral("[]"));
        }
    }
};

// A test runner with no GUI, which these tests do not need.
QTEST_GUILESS_MAIN(TestRegisterLink)
#include "tst_registerlink.moc"

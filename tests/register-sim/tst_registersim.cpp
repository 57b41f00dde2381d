/*
 * Checks the simulated register through real HTTP exchanges. Each test starts a SimulatedRegister
 * with command-line options, sends requests through HttpFetch with digest credentials, and
 * compares the answers and the register's request log. Answer bodies are mostly read with the same
 * lazy regular expressions the program uses, so the exact byte layout of the JSON is what gets
 * tested. get and write fix the password, path and HTTP/1.0 POST shape, matches collects one group
 * per match, and inflate unpacks the table dump.
 */
#include "HttpFetch.h"
#include "SimulatedRegister.h"
#include "core/Json.h"

#include <QRegularExpression>
#include <QTest>

#include <curl/curl.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

// The simulated register's behaviour that the program's own tests rely on.
class TestRegisterSim : public QObject {
    Q_OBJECT

private:
    // An unset ORNETA_FIXTURES gives an empty prefix, so the path becomes "/" followed by the
    // name.
    static QString fixture(const char *name)
    {
        return qEnvironmentVariable("ORNETA_FIXTURES") + u'/' + QString::fromUtf8(name);
    }

    // GET with the right password.
    static HttpFetch::Reply get(const SimulatedRegister &reg, const QString &path)
    {
        return HttpFetch(reg.baseUrl() + path, reg.password()).run();
    }
    // A goods write as the program sends it: POST over HTTP/1.0, optional override.
    static HttpFetch::Reply write(const SimulatedRegister &reg, const QByteArray &body, const QByteArray &override = {})
    {
        HttpFetch f(reg.baseUrl() + QStringLiteral("/cgi/tbl/PLU"), reg.password());
        f.override = override;
        f.body = body;
        f.post = true;
        f.http10 = true;
        return f.run();
    }
    // Every group `group` of the matches of a register answer pattern, in order.
    static QStringList matches(const QString &pattern, const QString &text, int group = 1)
    {
        QStringList found;
        // DotMatchesEverythingOption lets a lazy group run across line breaks in answers that
        // contain them.
        QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
        // Matches do not overlap and come left to right; with "\"Code\":(.*?)," over
        // {"Code":12,"Name":...} group 1 is "12", the text up to the first comma.
        for (auto it = re.globalMatch(text); it.hasNext();)
            found << it.next().captured(group);
        return found;
    }
    static QByteArray inflate(const QByteArray &packed)
    {
        // The output buffer is fixed at 1 MiB; a dump that inflates larger, or bytes that are no
        // zlib stream, make uncompress fail, and the empty result then fails the caller's
        // startsWith check.
        QByteArray text(1 << 20, Qt::Uninitialized);
        uLongf size = uLongf(text.size());
        if (uncompress(reinterpret_cast<Bytef *>(text.data()), &size, reinterpret_cast<const Bytef *>(packed.data()),
                       uLong(packed.size())) != Z_OK)
            return QByteArray();
        text.resize(qsizetype(size));
        return text;
    }

private slots:
    void digest_data();
    void digest();
    void replayedAnswerIsRefused();
    void writeLogKeepsHeaderBytes();
    void goodsWrites();
    void refusedGoods_data();
    void refusedGoods();
    void journalIsDeterministic();
    void journalContents();
    void stateKeyOrder_data();
    void stateKeyOrder();
    void tableDump_data();
    void tableDump();
    void headerAndPermittedAddresses();
    void faults_data();
    void faults();
};

void TestRegisterSim::digest_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QString>("password");
    QTest::addColumn<long>("status");
    // A wrong password still completes the exchange: curl answers the challenge once, and the
    // second 401 is the status kept.
    QTest::newRow("MD5, right password") << "MD5" << "secret" << 200L;
    QTest::newRow("MD5, wrong password") << "MD5" << "wrong" << 401L;
    QTest::newRow("MD5-sess, right password") << "MD5-sess" << "secret" << 200L;
    QTest::newRow("MD5-sess, wrong password") << "MD5-sess" << "wrong" << 401L;
}

void TestRegisterSim::digest()
{
    QFETCH(QString, algorithm);
    QFETCH(QString, password);
    QFETCH(long, status);
    SimulatedRegister reg;
    QVERIFY2(reg.start({u"--password"_s, u"secret"_s, u"--algorithm"_s, algorithm}), qPrintable(reg.errorString()));

    // Curl sends the first request without credentials, reads the 401 challenge, then repeats with
    // a digest answer; reply.status is that of the last answer.
    const auto reply = HttpFetch(reg.baseUrl() + u"/cgi/status"_s, password).run();
    QCOMPARE(reply.curlCode, 0);
    QCOMPARE(reply.status, status);
    // headers holds the lines of both answers, so the challenge from the first 401 is found even
    // when the final status is 200.
    const QByteArray challenge = reply.headerLine("WWW-Authenticate:");
    QVERIFY2(challenge.contains("Digest realm=\"register\", qop=\"auth\", nonce=\""), challenge.constData());
    QVERIFY(challenge.contains(", opaque=\""));
    // The challenge ends with the algorithm the register was started with, e.g. ",
    // algorithm=MD5-sess".
    QVERIFY(challenge.endsWith(QByteArray(", algorithm=" + algorithm.toLatin1())));

    // The first request goes without credentials; then the answers follow.
    const auto log = reg.requestLog();
    QVERIFY(log.size() >= 2);
    QVERIFY(log[0].header("Authorization").isNull());
    QVERIFY(log[1].header("Authorization").startsWith(" Digest "));
}

void TestRegisterSim::replayedAnswerIsRefused()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start(), qPrintable(reg.errorString()));
    QCOMPARE(get(reg, u"/cgi/status"_s).status, 200L);
    // Prefixing the name to the logged value, which keeps its leading blank, rebuilds the whole
    // Authorization line the register accepted.
    const QByteArray answer = "Authorization:" + reg.requestLog().last().header("Authorization");

    // No password here, so curl runs no digest exchange of its own and sends the copied line
    // unchanged.
    HttpFetch replay(reg.baseUrl() + u"/cgi/status"_s);
    replay.extraHeaders << answer;
    // The identical answer, with the same nonce, count and response, is refused the second time.
    QCOMPARE(replay.run().status, 401L);
}

void TestRegisterSim::writeLogKeepsHeaderBytes()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start(), qPrintable(reg.errorString()));
    QCOMPARE(write(reg, "[{\"Code\":1,\"Name\":\"a\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":0}]",
                   " PATCH").status,
             200L);

    const LoggedRequest r = reg.requestLog().last();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.target, QByteArray("/cgi/tbl/PLU"));
    QCOMPARE(r.version, QByteArray("HTTP/1.0"));
    // The logged value is everything after the colon, so both blanks survive; the log does not
    // trim header values.
    QCOMPARE(r.header("X-HTTP-Method-Override"), QByteArray("  PATCH"));
    QVERIFY(r.headerLines.contains("X-HTTP-Method-Override:  PATCH"));
    // formContentType is unset, so HttpFetch removed curl's form Content-Type and the log must
    // show none.
    QVERIFY(r.header("Content-Type").isNull());
    QVERIFY(r.body.startsWith("[{\"Code\":1,"));
    QVERIFY(r.raw.startsWith("POST /cgi/tbl/PLU HTTP/1.0\r\n"));
    // raw holds the exact bytes received: request line, headers, the empty line, then the body.
    QVERIFY(r.raw.endsWith(QByteArray("\r\n\r\n" + r.body)));
}

void TestRegisterSim::goodsWrites()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start({u"--goods"_s, fixture("sim-goods.json")}), qPrintable(reg.errorString()));
    const QString codePattern = QStringLiteral("\"Code\":(.*?),");
    // The fixture holds codes 1, 5 and 12, and the table lists them in that order.
    QCOMPARE(matches(codePattern, QString::fromUtf8(get(reg, u"/cgi/tbl/PLU"_s).body)),
             QStringList({u"1"_s, u"5"_s, u"12"_s}));

    // A new code by plain POST; numbers come back as they were written.
    auto reply = write(reg, "[{\"Code\":7,\"Name\":\"Чай \\\"Лісовий\\\"\",\"Price\":12.50,\"Dep\":1,\"Grp\":3,"
                            "\"Tax\":1,\"Qty\":1.000,\"Flg\":0}]");
    QCOMPARE(reply.body, QByteArray("[]"));
    QByteArray table = get(reg, u"/cgi/tbl/PLU"_s).body;
    // Numbers such as 12.50 and 1.000 and the escaped quotes in the name are stored and returned
    // as written, not reformatted.
    QVERIFY(table.contains("{\"Code\":7,\"Name\":\"Чай \\\"Лісовий\\\"\",\"Price\":12.50,\"Dep\":1,\"Grp\":3,"
                           "\"Tax\":1,\"Qty\":1.000,\"Flg\":0}"));

    // The same code again is refused; the override " PATCH" changes it.
    reply = write(reg, "[{\"Code\":7,\"Name\":\"x\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":0}]");
    // Group 3 is the "f" member of the error object: a plain POST of an existing code is refused
    // on the Code field.
    QCOMPARE(matches(u"{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}"_s, QString::fromUtf8(reply.body), 3),
             QStringList{u"Code"_s});
    reply = write(reg, "[{\"Code\":7,\"Name\":\"Чай\",\"Price\":13.5,\"Dep\":1,\"Grp\":3,\"Tax\":1,\"Qty\":2,"
                       "\"Flg\":0,\"UktZed\":902}]",
                  " PATCH");
    QCOMPARE(reply.body, QByteArray("[]"));
    table = get(reg, u"/cgi/tbl/PLU"_s).body;
    // After the PATCH the row reads exactly as sent, including the UktZed key the first write
    // lacked.
    QVERIFY(table.contains("{\"Code\":7,\"Name\":\"Чай\",\"Price\":13.5,\"Dep\":1,\"Grp\":3,\"Tax\":1,\"Qty\":2,"
                           "\"Flg\":0,\"UktZed\":902}"));
    // Code 7 lands between 5 and 12, so the listing keeps ascending code order, not write order.
    QCOMPARE(matches(codePattern, QString::fromUtf8(table)), QStringList({u"1"_s, u"5"_s, u"7"_s, u"12"_s}));

    // A change of a code the register does not have is refused.
    reply = write(reg, "[{\"Code\":99,\"Name\":\"x\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":0}]",
                  " PATCH");
    // With the default group 1 the capture runs to the first comma after "Code":, so it includes
    // that comma: "99,".
    QCOMPARE(matches(u"{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}"_s, QString::fromUtf8(reply.body)),
             QStringList{u"99,"_s});

    // " PUT" with "[]" as a form body clears the table.
    HttpFetch clear(reg.baseUrl() + u"/cgi/tbl/PLU"_s, reg.password());
    clear.override = " PUT";
    clear.body = "[]";
    // formContentType lets curl's default form Content-Type through, which the next check reads
    // from the log.
    clear.post = clear.formContentType = clear.http10 = true;
    QCOMPARE(clear.run().status, 200L);
    QCOMPARE(reg.requestLog().last().header("Content-Type"), QByteArray(" application/x-www-form-urlencoded"));
    QCOMPARE(get(reg, u"/cgi/tbl/PLU"_s).body, QByteArray("[]"));
}

void TestRegisterSim::refusedGoods_data()
{
    QTest::addColumn<QByteArray>("goods");
    QTest::addColumn<QString>("field");
    // rest holds the fields the rows share, so each row breaks exactly one field, the one named in
    // the second column.
    const QByteArray rest = ",\"Dep\":1,\"Grp\":1,\"Qty\":1,\"Flg\":0";
    QTest::newRow("tax group 5") << "{\"Code\":7,\"Name\":\"a\",\"Price\":1,\"Tax\":5" + rest + "}" << "Tax";
    QTest::newRow("negative price") << "{\"Code\":7,\"Name\":\"a\",\"Price\":-1,\"Tax\":1" + rest + "}" << "Price";
    QTest::newRow("three decimals in price") << "{\"Code\":7,\"Name\":\"a\",\"Price\":1.234,\"Tax\":1" + rest + "}"
                                             << "Price";
    QTest::newRow("empty name") << "{\"Code\":7,\"Name\":\"\",\"Price\":1,\"Tax\":1" + rest + "}" << "Name";
    QTest::newRow("no name") << "{\"Code\":7,\"Price\":1,\"Tax\":1" + rest + "}" << "Name";
    QTest::newRow("barcode unknown to the table")
        << "{\"Code\":7,\"Name\":\"a\",\"Price\":1,\"Tax\":1" + rest + ",\"BarCode\":123}" << "BarCode";
    QTest::newRow("unknown key") << "{\"Code\":7,\"Name\":\"a\",\"Price\":1,\"Tax\":1" + rest + ",\"Color\":1}"
                                 << "Color";
}

void TestRegisterSim::refusedGoods()
{
    QFETCH(QByteArray, goods);
    QFETCH(QString, field);
    SimulatedRegister reg;
    // With barcodes off the PLU table has no BarCode field, so that key is refused like an unknown
    // one.
    QVERIFY2(reg.start({u"--barcode"_s, u"off"_s}), qPrintable(reg.errorString()));
    // A valid row with code 3 goes first; a refused row does not fail the request, which still
    // answers 200.
    const auto reply = write(reg, "[{\"Code\":3,\"Name\":\"ok\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,"
                                  "\"Flg\":0}," + goods + "]");
    QCOMPARE(reply.status, 200L);
    // The program's own pattern over the answer: group 1 the code and its comma, group 3 the field.
    const QString pattern = QStringLiteral("{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}");
    const QString text = QString::fromUtf8(reply.body);
    // Only the second row is reported: group 1 is its code with the trailing comma.
    QCOMPARE(matches(pattern, text, 1), QStringList{u"7,"_s});
    QCOMPARE(matches(pattern, text, 3), QStringList{field});
    QCOMPARE(matches(u"\"Code\":(.*?),"_s, QString::fromUtf8(get(reg, u"/cgi/tbl/PLU"_s).body)), QStringList{u"3"_s});
}

void TestRegisterSim::journalIsDeterministic()
{
    const QStringList options{u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"8"_s, u"--sample-goods"_s, u"20"_s};
    SimulatedRegister a, b, c;
    QVERIFY2(a.start(options + QStringList{u"--seed"_s, u"42"_s}), qPrintable(a.errorString()));
    QVERIFY2(b.start(options + QStringList{u"--seed"_s, u"42"_s}), qPrintable(b.errorString()));
    QVERIFY2(c.start(options + QStringList{u"--seed"_s, u"43"_s}), qPrintable(c.errorString()));
    for (const QString &path :
         {u"/cgi/tbl/FDay?s=-1"_s, u"/cgi/ejourn?Z=1"_s, u"/cgi/ejourn?Z=3"_s, u"/cgi/tbl/PLU"_s}) {
        const QByteArray first = get(a, path).body;
        QVERIFY(!first.isEmpty());
        QCOMPARE(get(b, path).body, first);
        // A different seed must change every one of the four answers, not just some.
        QVERIFY2(get(c, path).body != first, qPrintable(path));
    }
}

void TestRegisterSim::journalContents()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start({u"--z-reports"_s, u"4"_s, u"--docs-per-z"_s, u"40"_s, u"--seed"_s, u"7"_s}),
             qPrintable(reg.errorString()));

    // The program's fiscal-day pattern finds every day; the last match is the newest Z.
    const QString fiscalDay = QStringLiteral(
        "\"id\":(.*?),\"valid\":1,\"Date\":(.*?),\"STax0\":(.*?),\"STax1\":(.*?),\"STax2\":(.*?),\"STax3\":(.*?),"
        "\"STax4\":(.*?),\"SRet0\":(.*?),\"SRet1\":(.*?),\"SRet2\":(.*?),\"SRet3\":(.*?),\"SRet4\":(.*?),"
        "\"NChk\":(.*?),\"NRet\":(.*?)}");
    const QString all = QString::fromUtf8(get(reg, u"/cgi/tbl/FDay?s=-1"_s).body);
    // Four Z reports give fiscal days with ids 1 to 4, oldest first.
    QCOMPARE(matches(fiscalDay, all), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // s=N returns the days after id N: none after 4 gives "{}", a single day (id 4 for s=3) comes
    // as a bare object, and more (from s=2) as an array starting at id 3.
    QCOMPARE(get(reg, u"/cgi/tbl/FDay?s=4"_s).body, QByteArray("{}"));
    QVERIFY(get(reg, u"/cgi/tbl/FDay?s=3"_s).body.startsWith("{\"id\":4,\"valid\":1,\"Date\":"));
    QVERIFY(get(reg, u"/cgi/tbl/FDay?s=2"_s).body.startsWith("[{\"id\":3,"));
    // Z=5 lies past the four reports, and the register answers 404.
    QCOMPARE(get(reg, u"/cgi/ejourn?Z=5"_s).status, 404L);

    const JsonValue days = JsonValue::parse(all);
    QSet<QString> kinds, forms;
    qint64 lastDocument = 0;
    for (int z = 1; z <= 4; ++z) {
        QString error;
        const JsonValue answer =
            JsonValue::parse(QString::fromUtf8(get(reg, u"/cgi/ejourn?Z="_s + QString::number(z)).body), &error);
        QVERIFY2(answer.isObject(), qPrintable(error));
        QCOMPARE(answer[u"Z"_s].value(), QString::number(z));
        const JsonValue docs = answer[u"ejourn"_s];
        // 41 entries: the 40 documents of the day and the Z report itself as the last element.
        QCOMPARE(docs.size(), 41);
        int sales = 0, returns = 0;
        // The loop stops before the last element, the Z report, which is checked after it.
        for (qsizetype i = 0; i + 1 < docs.size(); ++i) {
            const JsonValue doc = docs.at(i);
            // Numbers run on across days; the Z report before takes one of its own.
            QCOMPARE(doc[u"DI"_s].value().toLongLong(), lastDocument + 1 + (i == 0 && z > 1 ? 1 : 0));
            lastDocument = doc[u"DI"_s].value().toLongLong();
            QVERIFY(doc[u"datetime"_s].isNumber());
            for (const QString &kind : {u"F"_s, u"R"_s, u"IO"_s})
                if (doc.contains(kind))
                    kinds << kind;
            sales += doc.contains(u"F"_s);
            returns += doc.contains(u"R"_s);
            // Item lines come from the sale (F) list or, failing that, the return (R) list.
            const JsonValue lines = doc.contains(u"F"_s) ? doc[u"F"_s] : doc[u"R"_s];
            for (qsizetype k = 0; k < lines.size(); ++k) {
                if (lines.at(k).contains(u"D"_s))
                    kinds << u"D"_s;
                // Payment form numbers are gathered from each line's P.no value.
                if (lines.at(k).contains(u"P"_s))
                    forms << lines.at(k)[u"P"_s][u"no"_s].value();
            }
        }
        const JsonValue report = docs.at(docs.size() - 1);
        QVERIFY(report.contains(u"Z1"_s));
        QVERIFY(!report.contains(u"DI"_s));
        // days is oldest first, so entry z - 1 is day z; its Date must equal the report's
        // datetime.
        QCOMPARE(report[u"datetime"_s].value(), days.at(z - 1)[u"Date"_s].value());
        QCOMPARE(days.at(z - 1)[u"NChk"_s].value().toInt(), sales);
        QCOMPARE(days.at(z - 1)[u"NRet"_s].value().toInt(), returns);
    }
    // With seed 7 and 160 documents, each kind and each payment form 1 to 5 must appear at least
    // once.
    QCOMPARE(kinds, QSet<QString>({u"F"_s, u"R"_s, u"IO"_s, u"D"_s}));
    QCOMPARE(forms, QSet<QString>({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
}

void TestRegisterSim::stateKeyOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QStringList>("messages");
    // The serial pattern demands a comma after the value, so the empty list for --serial-last
    // means no serial is followed by one, while without --serial the state carries SM4101000001.
    QTest::newRow("serial then comma") << QStringList{u"--serial"_s, u"ZN123"_s} << QStringList{u"ZN123"_s}
                                       << QStringList{};
    QTest::newRow("serial last") << QStringList{u"--serial"_s, u"ZN123"_s, u"--serial-last"_s} << QStringList{}
                                 << QStringList{};
    QTest::newRow("two messages") << QStringList{u"--message"_s, u"Папір"_s, u"--message"_s, u"Зміна > 24 год"_s}
                                  << QStringList{u"SM4101000001"_s} << QStringList{u"Папір"_s, u"Зміна > 24 год"_s};
}

void TestRegisterSim::stateKeyOrder()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, serials);
    QFETCH(QStringList, messages);
    SimulatedRegister reg;
    QVERIFY2(reg.start(options + QStringList{u"--model"_s, u"BEP:V.480.01"_s}), qPrintable(reg.errorString()));
    const QString state = QString::fromUtf8(get(reg, u"/cgi/state"_s).body);
    // Each message shows up as an {"e":"..."} object, in the order given; none are expected
    // without --message.
    QCOMPARE(matches(u"{\"e\":\"(.*?)\"}"_s, state), messages);
    QCOMPARE(matches(u"\"model\":\"(.*?)\""_s, state), QStringList{u"BEP:V.480.01"_s});
    QCOMPARE(matches(u"\"serial\":\"(.*?)\","_s, state), serials);
    QCOMPARE(JsonValue::parse(QString::fromUtf8(get(reg, u"/cgi/dev_info"_s).body))[u"dev_ver"_s].value(),
             QStringLiteral("BEP:V.480.01"));
}

void TestRegisterSim::tableDump_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("mentioned");
    QTest::newRow("on") << "on" << true;
    QTest::newRow("off") << "off" << false;
}

void TestRegisterSim::tableDump()
{
    QFETCH(QString, barcode);
    QFETCH(bool, mentioned);
    SimulatedRegister reg;
    QVERIFY2(reg.start({u"--barcode"_s, barcode}), qPrintable(reg.errorString()));
    const auto reply = get(reg, u"/cgi/tbl"_s);
    // No Content-Encoding is announced, so curl leaves the body packed and the test inflates it
    // itself.
    QVERIFY(reply.headerLine("Content-Encoding").isEmpty());
    const QByteArray text = inflate(reply.body);
    QVERIFY(text.startsWith("{\"tables\":[{\"name\":\"PLU\""));
    // indexOf returns -1 when BarCode is absent and a positive position when present, since the
    // text opens with other keys.
    QCOMPARE(text.indexOf("BarCode") > 0, mentioned);
}

void TestRegisterSim::headerAndPermittedAddresses()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start({u"--header-line"_s, u"ТОВ \"Ромашка\""_s, u"--header-line"_s, u"вул. Садова 1/2"_s}),
             qPrintable(reg.errorString()));
    const QString header = QString::fromUtf8(get(reg, u"/cgi/tbl/Hdr"_s).body);
    // The register escapes quotes and slashes; the program shows them as they come.
    QCOMPARE(matches(u"{\"id\":(.*?),\"Param\":(.*?),\"Line\":\"(.*?)\"}"_s, header, 3),
             QStringList({u"ТОВ \\\"Ромашка\\\""_s, u"вул. Садова 1\\/2"_s}));

    QCOMPARE(get(reg, u"/cgi/tbl/whiteIP"_s).body, QByteArray("[]"));
    // Calling /cgi/proc/register puts the caller's loopback address into whiteIP with id 1; the
    // ?clear form empties it again.
    QCOMPARE(get(reg, u"/cgi/proc/register"_s).status, 200L);
    QCOMPARE(get(reg, u"/cgi/tbl/whiteIP"_s).body, QByteArray("[{\"id\":1,\"IP\":\"127.0.0.1\"}]"));
    QCOMPARE(get(reg, u"/cgi/proc/register?clear"_s).status, 200L);
    QCOMPARE(get(reg, u"/cgi/tbl/whiteIP"_s).body, QByteArray("[]"));
}

void TestRegisterSim::faults_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("curlCode");
    QTest::addColumn<long>("status");
    QTest::addColumn<bool>("json");
    // A --fail value is a path or full target followed by "=" and the status to return; a path
    // also matches that path with a query, while a full target matches only itself.
    QTest::newRow("fail by path") << QStringList{u"--fail"_s, u"/cgi/ejourn=500"_s} << "/cgi/ejourn?Z=1" << 0 << 500L
                                  << false;
    QTest::newRow("fail by target") << QStringList{u"--fail"_s, u"/cgi/tbl/FDay?s=-1=503"_s} << "/cgi/tbl/FDay?s=-1"
                                    << 0 << 503L << false;
    QTest::newRow("other target answered")
        << QStringList{u"--fail"_s, u"/cgi/tbl/FDay?s=-1=503"_s} << "/cgi/tbl/FDay?s=0" << 0 << 200L << true;
    QTest::newRow("garbage") << QStringList{u"--garbage"_s, u"/cgi/dev_info"_s} << "/cgi/dev_info" << 0 << 200L
                             << false;
    QTest::newRow("empty") << QStringList{u"--empty"_s, u"/cgi/status"_s} << "/cgi/status" << 0 << 200L << false;
    // After one answer, the 401 challenge, the connection is dropped, so curl gets nothing on its
    // retry and keeps the 401 status.
    QTest::newRow("dropped") << QStringList{u"--drop-after"_s, u"1"_s} << "/cgi/status" << int(CURLE_GOT_NOTHING)
                             << 401L << false;
}

void TestRegisterSim::faults()
{
    QFETCH(QStringList, options);
    QFETCH(QString, path);
    QFETCH(int, curlCode);
    QFETCH(long, status);
    QFETCH(bool, json);
    SimulatedRegister reg;
    // One Z report is always added so the journal paths have a day to serve.
    QVERIFY2(reg.start(options + QStringList{u"--z-reports"_s, u"1"_s}), qPrintable(reg.errorString()));
    const auto reply = get(reg, path);
    QCOMPARE(reply.curlCode, curlCode);
    QCOMPARE(reply.status, status);
    // isDefined is false when the body fails to parse, which separates real answers from garbage
    // and empty ones.
    QCOMPARE(JsonValue::parse(QString::fromUtf8(reply.body)).isDefined(), json);
}

QTEST_GUILESS_MAIN(TestRegisterSim)
#include "tst_registersim.moc"

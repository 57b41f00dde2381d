#include "HttpFetch.h"
#include "SimulatedRegister.h"
#include "core/Json.h"

#include <QRegularExpression>
#include <QTest>

#include <curl/curl.h>
#include <zlib.h>

// The simulated register's behaviour that the program's own tests rely on.
class TestRegisterSim : public QObject {
    Q_OBJECT

private:
    static QString fixture(const char *name) { return qEnvironmentVariable("ORNETA_FIXTURES") + u'/' + name; }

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
        QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
        for (auto it = re.globalMatch(text); it.hasNext();)
            found << it.next().captured(group);
        return found;
    }
    static QByteArray inflate(const QByteArray &packed)
    {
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
    QVERIFY2(reg.start({"--password", "secret", "--algorithm", algorithm}), qPrintable(reg.errorString()));

    const auto reply = HttpFetch(reg.baseUrl() + "/cgi/status", password).run();
    QCOMPARE(reply.curlCode, 0);
    QCOMPARE(reply.status, status);
    const QByteArray challenge = reply.headerLine("WWW-Authenticate:");
    QVERIFY2(challenge.contains("Digest realm=\"register\", qop=\"auth\", nonce=\""), challenge.constData());
    QVERIFY(challenge.contains(", opaque=\""));
    QVERIFY(challenge.endsWith(", algorithm=" + algorithm.toLatin1()));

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
    QCOMPARE(get(reg, "/cgi/status").status, 200L);
    const QByteArray answer = "Authorization:" + reg.requestLog().last().header("Authorization");

    HttpFetch replay(reg.baseUrl() + "/cgi/status");
    replay.extraHeaders << answer;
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
    QCOMPARE(r.header("X-HTTP-Method-Override"), QByteArray("  PATCH"));
    QVERIFY(r.headerLines.contains("X-HTTP-Method-Override:  PATCH"));
    QVERIFY(r.header("Content-Type").isNull());
    QVERIFY(r.body.startsWith("[{\"Code\":1,"));
    QVERIFY(r.raw.startsWith("POST /cgi/tbl/PLU HTTP/1.0\r\n"));
    QVERIFY(r.raw.endsWith("\r\n\r\n" + r.body));
}

void TestRegisterSim::goodsWrites()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start({"--goods", fixture("sim-goods.json")}), qPrintable(reg.errorString()));
    const QString codePattern = QStringLiteral("\"Code\":(.*?),");
    QCOMPARE(matches(codePattern, QString::fromUtf8(get(reg, "/cgi/tbl/PLU").body)), QStringList({"1", "5", "12"}));

    // A new code by plain POST; numbers come back as they were written.
    auto reply = write(reg, "[{\"Code\":7,\"Name\":\"Чай \\\"Лісовий\\\"\",\"Price\":12.50,\"Dep\":1,\"Grp\":3,"
                            "\"Tax\":1,\"Qty\":1.000,\"Flg\":0}]");
    QCOMPARE(reply.body, QByteArray("[]"));
    QByteArray table = get(reg, "/cgi/tbl/PLU").body;
    QVERIFY(table.contains("{\"Code\":7,\"Name\":\"Чай \\\"Лісовий\\\"\",\"Price\":12.50,\"Dep\":1,\"Grp\":3,"
                           "\"Tax\":1,\"Qty\":1.000,\"Flg\":0}"));

    // The same code again is refused; the override " PATCH" changes it.
    reply = write(reg, "[{\"Code\":7,\"Name\":\"x\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":0}]");
    QCOMPARE(matches("{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}", QString::fromUtf8(reply.body), 3),
             QStringList{"Code"});
    reply = write(reg, "[{\"Code\":7,\"Name\":\"Чай\",\"Price\":13.5,\"Dep\":1,\"Grp\":3,\"Tax\":1,\"Qty\":2,"
                       "\"Flg\":0,\"UktZed\":902}]",
                  " PATCH");
    QCOMPARE(reply.body, QByteArray("[]"));
    table = get(reg, "/cgi/tbl/PLU").body;
    QVERIFY(table.contains("{\"Code\":7,\"Name\":\"Чай\",\"Price\":13.5,\"Dep\":1,\"Grp\":3,\"Tax\":1,\"Qty\":2,"
                           "\"Flg\":0,\"UktZed\":902}"));
    QCOMPARE(matches(codePattern, QString::fromUtf8(table)), QStringList({"1", "5", "7", "12"}));

    // A change of a code the register does not have is refused.
    reply = write(reg, "[{\"Code\":99,\"Name\":\"x\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":0}]",
                  " PATCH");
    QCOMPARE(matches("{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}", QString::fromUtf8(reply.body)),
             QStringList{"99,"});

    // " PUT" with "[]" as a form body clears the table.
    HttpFetch clear(reg.baseUrl() + "/cgi/tbl/PLU", reg.password());
    clear.override = " PUT";
    clear.body = "[]";
    clear.post = clear.formContentType = clear.http10 = true;
    QCOMPARE(clear.run().status, 200L);
    QCOMPARE(reg.requestLog().last().header("Content-Type"), QByteArray(" application/x-www-form-urlencoded"));
    QCOMPARE(get(reg, "/cgi/tbl/PLU").body, QByteArray("[]"));
}

void TestRegisterSim::refusedGoods_data()
{
    QTest::addColumn<QByteArray>("goods");
    QTest::addColumn<QString>("field");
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
    QVERIFY2(reg.start({"--barcode", "off"}), qPrintable(reg.errorString()));
    const auto reply = write(reg, "[{\"Code\":3,\"Name\":\"ok\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,"
                                  "\"Flg\":0}," + goods + "]");
    QCOMPARE(reply.status, 200L);
    // The program's own pattern over the answer: group 1 the code and its comma, group 3 the field.
    const QString pattern = QStringLiteral("{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}");
    const QString text = QString::fromUtf8(reply.body);
    QCOMPARE(matches(pattern, text, 1), QStringList{"7,"});
    QCOMPARE(matches(pattern, text, 3), QStringList{field});
    QCOMPARE(matches("\"Code\":(.*?),", QString::fromUtf8(get(reg, "/cgi/tbl/PLU").body)), QStringList{"3"});
}

void TestRegisterSim::journalIsDeterministic()
{
    const QStringList options{"--z-reports", "3", "--docs-per-z", "8", "--sample-goods", "20"};
    SimulatedRegister a, b, c;
    QVERIFY2(a.start(options + QStringList{"--seed", "42"}), qPrintable(a.errorString()));
    QVERIFY2(b.start(options + QStringList{"--seed", "42"}), qPrintable(b.errorString()));
    QVERIFY2(c.start(options + QStringList{"--seed", "43"}), qPrintable(c.errorString()));
    for (const QString path : {"/cgi/tbl/FDay?s=-1", "/cgi/ejourn?Z=1", "/cgi/ejourn?Z=3", "/cgi/tbl/PLU"}) {
        const QByteArray first = get(a, path).body;
        QVERIFY(!first.isEmpty());
        QCOMPARE(get(b, path).body, first);
        QVERIFY2(get(c, path).body != first, qPrintable(path));
    }
}

void TestRegisterSim::journalContents()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start({"--z-reports", "4", "--docs-per-z", "40", "--seed", "7"}), qPrintable(reg.errorString()));

    // The program's fiscal-day pattern finds every day; the last match is the newest Z.
    const QString fiscalDay = QStringLiteral(
        "\"id\":(.*?),\"valid\":1,\"Date\":(.*?),\"STax0\":(.*?),\"STax1\":(.*?),\"STax2\":(.*?),\"STax3\":(.*?),"
        "\"STax4\":(.*?),\"SRet0\":(.*?),\"SRet1\":(.*?),\"SRet2\":(.*?),\"SRet3\":(.*?),\"SRet4\":(.*?),"
        "\"NChk\":(.*?),\"NRet\":(.*?)}");
    const QString all = QString::fromUtf8(get(reg, "/cgi/tbl/FDay?s=-1").body);
    QCOMPARE(matches(fiscalDay, all), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(get(reg, "/cgi/tbl/FDay?s=4").body, QByteArray("{}"));
    QVERIFY(get(reg, "/cgi/tbl/FDay?s=3").body.startsWith("{\"id\":4,\"valid\":1,\"Date\":"));
    QVERIFY(get(reg, "/cgi/tbl/FDay?s=2").body.startsWith("[{\"id\":3,"));
    QCOMPARE(get(reg, "/cgi/ejourn?Z=5").status, 404L);

    const JsonValue days = JsonValue::parse(all);
    QSet<QString> kinds, forms;
    qint64 lastDocument = 0;
    for (int z = 1; z <= 4; ++z) {
        QString error;
        const JsonValue answer = JsonValue::parse(QString::fromUtf8(get(reg, "/cgi/ejourn?Z=" + QString::number(z)).body),
                                                  &error);
        QVERIFY2(answer.isObject(), qPrintable(error));
        QCOMPARE(answer["Z"].value(), QString::number(z));
        const JsonValue docs = answer["ejourn"];
        QCOMPARE(docs.size(), 41);
        int sales = 0, returns = 0;
        for (qsizetype i = 0; i + 1 < docs.size(); ++i) {
            const JsonValue doc = docs.at(i);
            // Numbers run on across days; the Z report before takes one of its own.
            QCOMPARE(doc["DI"].value().toLongLong(), lastDocument + 1 + (i == 0 && z > 1 ? 1 : 0));
            lastDocument = doc["DI"].value().toLongLong();
            QVERIFY(doc["datetime"].isNumber());
            for (const QString kind : {"F", "R", "IO"})
                if (doc.contains(kind))
                    kinds << kind;
            sales += doc.contains("F");
            returns += doc.contains("R");
            const JsonValue lines = doc.contains("F") ? doc["F"] : doc["R"];
            for (qsizetype k = 0; k < lines.size(); ++k) {
                if (lines.at(k).contains("D"))
                    kinds << "D";
                if (lines.at(k).contains("P"))
                    forms << lines.at(k)["P"]["no"].value();
            }
        }
        const JsonValue report = docs.at(docs.size() - 1);
        QVERIFY(report.contains("Z1"));
        QVERIFY(!report.contains("DI"));
        QCOMPARE(report["datetime"].value(), days.at(z - 1)["Date"].value());
        QCOMPARE(days.at(z - 1)["NChk"].value().toInt(), sales);
        QCOMPARE(days.at(z - 1)["NRet"].value().toInt(), returns);
    }
    QCOMPARE(kinds, QSet<QString>({"F", "R", "IO", "D"}));
    QCOMPARE(forms, QSet<QString>({"1", "2", "3", "4", "5"}));
}

void TestRegisterSim::stateKeyOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("serial then comma") << QStringList{"--serial", "ZN123"} << QStringList{"ZN123"} << QStringList{};
    QTest::newRow("serial last") << QStringList{"--serial", "ZN123", "--serial-last"} << QStringList{}
                                 << QStringList{};
    QTest::newRow("two messages") << QStringList{"--message", "Папір", "--message", "Зміна > 24 год"}
                                  << QStringList{"SM4101000001"} << QStringList{"Папір", "Зміна > 24 год"};
}

void TestRegisterSim::stateKeyOrder()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, serials);
    QFETCH(QStringList, messages);
    SimulatedRegister reg;
    QVERIFY2(reg.start(options + QStringList{"--model", "BEP:V.480.01"}), qPrintable(reg.errorString()));
    const QString state = QString::fromUtf8(get(reg, "/cgi/state").body);
    QCOMPARE(matches("{\"e\":\"(.*?)\"}", state), messages);
    QCOMPARE(matches("\"model\":\"(.*?)\"", state), QStringList{"BEP:V.480.01"});
    QCOMPARE(matches("\"serial\":\"(.*?)\",", state), serials);
    QCOMPARE(JsonValue::parse(QString::fromUtf8(get(reg, "/cgi/dev_info").body))["dev_ver"].value(),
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
    QVERIFY2(reg.start({"--barcode", barcode}), qPrintable(reg.errorString()));
    const auto reply = get(reg, "/cgi/tbl");
    QVERIFY(reply.headerLine("Content-Encoding").isEmpty());
    const QByteArray text = inflate(reply.body);
    QVERIFY(text.startsWith("{\"tables\":[{\"name\":\"PLU\""));
    QCOMPARE(text.indexOf("BarCode") > 0, mentioned);
}

void TestRegisterSim::headerAndPermittedAddresses()
{
    SimulatedRegister reg;
    QVERIFY2(reg.start({"--header-line", "ТОВ \"Ромашка\"", "--header-line", "вул. Садова 1/2"}),
             qPrintable(reg.errorString()));
    const QString header = QString::fromUtf8(get(reg, "/cgi/tbl/Hdr").body);
    // The register escapes quotes and slashes; the program shows them as they come.
    QCOMPARE(matches("{\"id\":(.*?),\"Param\":(.*?),\"Line\":\"(.*?)\"}", header, 3),
             QStringList({"ТОВ \\\"Ромашка\\\"", "вул. Садова 1\\/2"}));

    QCOMPARE(get(reg, "/cgi/tbl/whiteIP").body, QByteArray("[]"));
    QCOMPARE(get(reg, "/cgi/proc/register").status, 200L);
    QCOMPARE(get(reg, "/cgi/tbl/whiteIP").body, QByteArray("[{\"id\":1,\"IP\":\"127.0.0.1\"}]"));
    QCOMPARE(get(reg, "/cgi/proc/register?clear").status, 200L);
    QCOMPARE(get(reg, "/cgi/tbl/whiteIP").body, QByteArray("[]"));
}

void TestRegisterSim::faults_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("curlCode");
    QTest::addColumn<long>("status");
    QTest::addColumn<bool>("json");
    QTest::newRow("fail by path") << QStringList{"--fail", "/cgi/ejourn=500"} << "/cgi/ejourn?Z=1" << 0 << 500L
                                  << false;
    QTest::newRow("fail by target") << QStringList{"--fail", "/cgi/tbl/FDay?s=-1=503"} << "/cgi/tbl/FDay?s=-1" << 0
                                    << 503L << false;
    QTest::newRow("other target answered") << QStringList{"--fail", "/cgi/tbl/FDay?s=-1=503"} << "/cgi/tbl/FDay?s=0"
                                           << 0 << 200L << true;
    QTest::newRow("garbage") << QStringList{"--garbage", "/cgi/dev_info"} << "/cgi/dev_info" << 0 << 200L << false;
    QTest::newRow("empty") << QStringList{"--empty", "/cgi/status"} << "/cgi/status" << 0 << 200L << false;
    QTest::newRow("dropped") << QStringList{"--drop-after", "1"} << "/cgi/status" << int(CURLE_GOT_NOTHING) << 401L
                             << false;
}

void TestRegisterSim::faults()
{
    QFETCH(QStringList, options);
    QFETCH(QString, path);
    QFETCH(int, curlCode);
    QFETCH(long, status);
    QFETCH(bool, json);
    SimulatedRegister reg;
    QVERIFY2(reg.start(options + QStringList{"--z-reports", "1"}), qPrintable(reg.errorString()));
    const auto reply = get(reg, path);
    QCOMPARE(reply.curlCode, curlCode);
    QCOMPARE(reply.status, status);
    QCOMPARE(JsonValue::parse(QString::fromUtf8(reply.body)).isDefined(), json);
}

QTEST_GUILESS_MAIN(TestRegisterSim)
#include "tst_registersim.moc"

#include "core/Json.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsLiteralText_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("jsonText");
        QTest::newRow("number with trailing zero") << "{\"Price\":12.50}" << "Price" << "12.50" << "12.50";
        QTest::newRow("negative exponent") << "{\"q\":-1.5e-3}" << "q" << "-1.5e-3" << "-1.5e-3";
        QTest::newRow("escaped quote") << "{\"Name\":\"Сік \\\"Сад\\\"\"}" << "Name" << "Сік \"Сад\"" << "\"Сік \\\"Сад\\\"\"";
        QTest::newRow("unicode escape") << "{\"n\":\"\\u0410\\/b\"}" << "n" << "А/b" << "\"\\u0410\\/b\"";
        QTest::newRow("nested object as text") << "{\"o\": {\"a\" : [1, 2]} }" << "o" << "{\"a\" : [1, 2]}" << "{\"a\" : [1, 2]}";
        QTest::newRow("missing key") << "{\"a\":1}" << "b" << "" << "";
        QTest::newRow("true") << "{\"b\":true}" << "b" << "true" << "true";
    }
    void keepsLiteralText()
    {
        QFETCH(QString, document);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, jsonText);
        QString error;
        const JsonValue root = JsonValue::parse(document, &error);
        QVERIFY2(root.isObject(), qPrintable(error));
        QCOMPARE(root[key].value(), value);
        QCOMPARE(root[key].jsonText(), jsonText);
    }

    void keepsKeyOrder()
    {
        const JsonValue root = JsonValue::parse(u"[{\"z\":1,\"a\":2,\"m\":3}]"_s);
        QCOMPARE(root.size(), 1);
        const JsonValue o = root.at(0);
        QCOMPARE(o.size(), 3);
        QCOMPARE(o.keyAt(0), QStringLiteral("z"));
        QCOMPARE(o.keyAt(2), QStringLiteral("m"));
        QCOMPARE(o.at(1).value(), QStringLiteral("2"));
    }

    void rejectsBrokenDocuments_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("empty") << "";
        QTest::newRow("truncated") << "[{\"a\":1},{\"b\":";
        QTest::newRow("not json") << "<html>401</html>";
        QTest::newRow("trailing text") << "{\"a\":1} x";
        QTest::newRow("bad number") << "{\"a\":1.}";
        QTest::newRow("unterminated string") << "{\"a\":\"x";
        QTest::newRow("deep nesting") << QString(100000, QLatin1Char('['));
    }
    void rejectsBrokenDocuments()
    {
        QFETCH(QString, document);
        QString error;
        QVERIFY(!JsonValue::parse(document, &error).isDefined());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"

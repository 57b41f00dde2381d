/*
 * Unit tests for answer decoding and digest authentication without a network: DecodeAnswerText
 * rejoining UTF-8 read one byte per character, AnswerBodyToText applying the Content-Type charset,
 * InflateToText with its damage and size errors, and DigestAuth answers checked against fixed
 * hashes and nonce counting. Each data function feeds one test through QFETCH columns.
 */
#include "register/AnswerText.h"
#include "register/DigestAuth.h"
#include "register/RegisterError.h"

#include <QTest>
#include <zlib.h>

// Text of the answer bytes read one character per byte.
static QString bytes(const QByteArray &b)
{
    // fromLatin1 turns each byte into the character of the same value, as raw answer text looks
    // when read byte by byte.
    return QString::fromLatin1(b);
}

class TestAnswerText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodeAnswerText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("ascii") << bytes("{\"e\":\"ok\"}") << QStringLiteral("{\"e\":\"ok\"}");
        // D0 9F and D1 80 are two-byte UTF-8 sequences, rejoined into U+041F and U+0440.
        QTest::newRow("two-byte pairs") << bytes("\xD0\x9F\xD1\x80") << QStringLiteral("Пр");
        // 0x41 is no continuation byte (0x80 to 0xBF), so the lead stays as character 208.
        QTest::newRow("lead without continuation") << bytes("\xD0\x41") << QString(QChar(208)) + QChar(65);
        QTest::newRow("lone trailing lead") << bytes("ab\xD0") << QStringLiteral("ab") + QChar(208);
        // Only the first two bytes are joined: 0x884 equals ((0xE2 & 0x3F) << 6) | (0x84 & 0x3F),
        // and 0x96 stays as 150.
        QTest::newRow("three-byte sequence") << bytes("\xE2\x84\x96") << QString(QChar(0x884)) + QChar(150);
        // A lead followed by another high byte that is no continuation leaves all three bytes as
        // they were, the later D0 9F pair included.
        QTest::newRow("lead then high non-continuation")
            << bytes("\xD0\xD0\x9F") << QString(QChar(208)) + QChar(208) + QChar(159);
        // Text with characters above 0xFF comes back unchanged.
        QTest::newRow("already decoded text passes") << QStringLiteral("Пр") << QStringLiteral("Пр");
    }
    void decodeAnswerText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(DecodeAnswerText(input), expected);
    }

    void charsetRule_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("expected");
        // Without a charset parameter the body is read one character per byte, so D0 9F stays two
        // characters.
        QTest::newRow("no charset: one character per byte")
            << QByteArray("\xD0\x9F") << QByteArray("application/json") << QString(QChar(0xD0)) + QChar(0x9F);
        QTest::newRow("utf-8") << QByteArray("\xD0\x9F") << QByteArray("text/html; charset=UTF-8")
                               << QStringLiteral("П");
        // Quotes around the charset name are accepted; CF in windows-1251 is П.
        QTest::newRow("quoted windows-1251")
            << QByteArray("\xCF") << QByteArray("text/plain; charset=\"windows-1251\"") << QStringLiteral("П");
        // An unknown charset falls back to one character per byte.
        QTest::newRow("unknown charset") << QByteArray("\xCF") << QByteArray("text/plain; charset=x-none")
                                         << QString(QChar(0xCF));
    }
    void charsetRule()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);
        QCOMPARE(AnswerBodyToText(body, contentType), expected);
    }

    void inflateToText()
    {
        // 26 bytes repeated 1000 times: 26000 bytes of highly repetitive text.
        const QByteArray text = QByteArray("{\"PLU\":[\"Code\",\"BarCode\"]}").repeated(1000);
        // compressBound gives the largest size compress can need; the buffer is then cut to the
        // size compress reports.
        QByteArray packed(compressBound(uLong(text.size())), '\0');
        uLongf size = uLongf(packed.size());
        QCOMPARE(compress(reinterpret_cast<Bytef *>(packed.data()), &size,
                          reinterpret_cast<const Bytef *>(text.constData()), uLong(text.size())),
                 Z_OK);
        packed.resize(qsizetype(size));
        QCOMPARE(InflateToText(packed), QString::fromLatin1(text));
        // A cut or garbled stream is an error, not a partial table.
        QVERIFY_THROWS_EXCEPTION(RegisterError, InflateToText(packed.left(packed.size() / 2)));
        QVERIFY_THROWS_EXCEPTION(RegisterError, InflateToText(QByteArray("not a zlib stream")));
        auto kindOf = [](const QByteArray &bytes, qsizetype limit) {
            try {
                InflateToText(bytes, limit);
            } catch (const RegisterError &e) {
                return int(e.kind());
            }
            return -1;
        };
        // A cut stream is classified as AnswerDamaged.
        QCOMPARE(kindOf(packed.left(packed.size() / 2), MaxInflatedSize), int(RegisterError::AnswerDamaged));
        // The output is limited: a stream that inflates past the limit is refused
        // on the way, not held.
        QCOMPARE(kindOf(packed, text.size()), -1);
        // Exactly 26000 inflated bytes pass; a limit of 25999 makes the same stream
        // AnswerTooLarge.
        QCOMPARE(kindOf(packed, text.size() - 1), int(RegisterError::AnswerTooLarge));
    }

    // The worked example of RFC 2617, section 3.5.
    void digestRfcExample()
    {
        DigestAuth digest;
        // With qop offered as "auth,auth-int" the answer picks auth; the fixed cnonce 0a4f113b and
        // nc 00000001 make the response hash reproducible.
        digest.takeChallenge(QStringLiteral("realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                                            "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                                            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
        const QString answer =
            digest.answer(QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"), QStringLiteral("GET"),
                          QStringLiteral("/dir/index.html"), QStringLiteral("0a4f113b"));
        // algorithm=MD5 is written although the challenge named none, and opaque is echoed last.
        QCOMPARE(answer, QStringLiteral("Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
                                        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", algorithm=MD5, "
                                        "uri=\"/dir/index.html\", qop=auth, nc=00000001, cnonce=\"0a4f113b\", "
                                        "response=\"6629fae49393a05397450978507c4ef1\", "
                                        "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
    }

    void digestNonceCount()
    {
        DigestAuth digest;
        digest.takeChallenge(QStringLiteral("realm=\"r\", nonce=\"n1\", qop=\"auth\""));
        digest.answer(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("GET"), QStringLiteral("/"));
        digest.answer(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("GET"), QStringLiteral("/"));
        // Each answer raises the count by one.
        QCOMPARE(digest.nonceCount(), 2);
        digest.takeChallenge(QStringLiteral("realm=\"r\", nonce=\"n1\", qop=\"auth\""));
        QCOMPARE(digest.nonceCount(), 2); // the same nonce counts on
        // A different nonce restarts the count, so the next answer carries nc=00000001; this
        // challenge has no opaque, and none is sent.
        digest.takeChallenge(QStringLiteral("realm=\"r\", nonce=\"n2\", qop=\"auth\""));
        const QString answer =
            digest.answer(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("GET"), QStringLiteral("/"));
        QVERIFY(answer.contains(QStringLiteral("nc=00000001")));
        QVERIFY(!answer.contains(QStringLiteral("opaque")));
    }

    // MD5-sess: HA1 = MD5(MD5(user:realm:pass):nonce:cnonce); without qop the
    // response is MD5(HA1:nonce:HA2).
    void digestVariants_data()
    {
        QTest::addColumn<QString>("challenge");
        QTest::addColumn<QString>("response");
        QTest::newRow("MD5-sess with qop")
            << QStringLiteral("realm=\"r\", nonce=\"n\", qop=\"auth\", algorithm=MD5-sess")
            << QStringLiteral("052bf6ce74acfd2ac4a6c65abcebd661");
        QTest::newRow("MD5 without qop") << QStringLiteral("realm=\"r\", nonce=\"n\"")
                                         << QStringLiteral("207f0a9fa3bad96f6f3126f069fc90be");
    }
    void digestVariants()
    {
        QFETCH(QString, challenge);
        QFETCH(QString, response);
        DigestAuth digest;
        digest.takeChallenge(challenge);
        // Fixed user, password, method, URI and cnonce "c" keep the expected response hashes
        // constant.
        const QString answer = digest.answer(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("GET"),
                                             QStringLiteral("/cgi/state"), QStringLiteral("c"));
        QVERIFY2(answer.contains(QStringLiteral("response=\"%1\"").arg(response)), qPrintable(answer));
    }

    void digestUnknownAlgorithm()
    {
        DigestAuth digest;
        // SHA-256 is refused when the challenge is taken, before any answer is built.
        QVERIFY_THROWS_EXCEPTION(RegisterError,
                                 digest.takeChallenge(QStringLiteral("realm=\"r\", nonce=\"n\", algorithm=SHA-256")));
    }
};

QTEST_GUILESS_MAIN(TestAnswerText)
#include "tst_answertext.moc"

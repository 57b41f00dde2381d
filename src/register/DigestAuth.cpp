/*
 * Computes HTTP digest Authorization values: parseParameters splits a challenge into lower-case
 * keys, takeChallenge keeps realm, nonce, opaque, algorithm and qop, and answer hashes them with
 * the credentials into one header value. answer relies on a challenge taken first, and the nonce
 * count ties the two by counting answers under one nonce.
 */
#include "register/DigestAuth.h"

#include "register/RegisterError.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRandomGenerator>

namespace
{
// Lower-case hex of the MD5 of the UTF-8 bytes.
QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// key=value and key="quoted value" pairs separated by commas; keys in lower case.
QMap<QString, QString> parseParameters(const QString &text)
{
    QMap<QString, QString> result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Each pass reads one pair after skipping commas and blanks. Example: realm="a\"b",
    // qop="auth,auth-int" gives realm a"b and qop auth,auth-int, the quoted comma staying in the
    // value.
    while (i < n) {
        while (i < n && (text[i] == u',' || text[i].isSpace()))
            ++i;
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u',')
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).trimmed().toLower();
        QString value;
        // A key without '=' is kept with an empty value.
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && text[i].isSpace())
                ++i;
            if (i < n && text[i] == u'"') {
                ++i;
                while (i < n && text[i] != u'"') {
                    if (text[i] == u'\\' && i + 1 < n)
                        ++i;
                    value += text[i++];
                }
                // An unclosed quote runs to the end of the text; i then passes n and the outer
                // loop ends.
                ++i; // closing quote
            } else {
                const qsizetype valueStart = i;
                while (i < n && text[i] != u',')
                    ++i;
                value = text.mid(valueStart, i - valueStart).trimmed();
            }
        }
        // A repeated key keeps its last value, as QMap::insert replaces.
        if (!key.isEmpty())
            result.insert(key, value);
    }
    return result;
}
} // namespace

void DigestAuth::takeChallenge(const QString &parameters)
{
    const QMap<QString, QString> p = parseParameters(parameters);
    QString algorithm = p.value(QStringLiteral("algorithm"));
    if (algorithm.isEmpty())
        algorithm = QStringLiteral("MD5");
    // Matched in any case and stored in the spelling answer compares against; the throw comes
    // before any member changes, so the earlier challenge stays in force.
    if (algorithm.compare(QLatin1String("MD5"), Qt::CaseInsensitive) == 0)
        algorithm = QStringLiteral("MD5");
    else if (algorithm.compare(QLatin1String("MD5-sess"), Qt::CaseInsensitive) == 0)
        algorithm = QStringLiteral("MD5-sess");
    else
        throw RegisterError(QStringLiteral("Неподдерживаемый алгоритм аутентификации Digest: %1").arg(algorithm));

    const QString nonce = p.value(QStringLiteral("nonce"));
    // The same nonce offered again keeps counting, so nc values under one nonce do not repeat.
    if (nonce != m_nonce)
        m_nonceCount = 0;
    m_nonce = nonce;
    m_algorithm = algorithm;
    m_realm = p.value(QStringLiteral("realm"));
    m_hasOpaque = p.contains(QStringLiteral("opaque"));
    m_opaque = p.value(QStringLiteral("opaque"));
    m_qopAuth = false;
    // Only the auth option of the qop list is used; without it answer builds the form without nc
    // and cnonce.
    for (const QString &qop : p.value(QStringLiteral("qop")).split(u','))
        if (qop.trimmed().compare(QLatin1String("auth"), Qt::CaseInsensitive) == 0)
            m_qopAuth = true;
}

QString DigestAuth::answer(const QString &user, const QString &password, const QString &method, const QString &uri,
                           QString cnonce)
{
    ++m_nonceCount;
    // Eight hex digits: the first answer sends 00000001, the 26th 0000001a.
    const QString nc = QStringLiteral("%1").arg(m_nonceCount, 8, 16, QChar(u'0'));
    // Two 32-bit draws of eight hex digits each make a 16-character cnonce.
    if (cnonce.isEmpty())
        cnonce = QStringLiteral("%1%2")
                     .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'))
                     .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));

    QString ha1 = md5Hex(user + u':' + m_realm + u':' + password);
    if (m_algorithm == QLatin1String("MD5-sess"))
        ha1 = md5Hex(ha1 + u':' + m_nonce + u':' + cnonce);
    // The uri is hashed exactly as it is written into the value below.
    const QString ha2 = md5Hex(method + u':' + uri);
    const QString response =
        m_qopAuth ? md5Hex(ha1 + u':' + m_nonce + u':' + nc + u':' + cnonce + QStringLiteral(":auth:") + ha2)
                  : md5Hex(ha1 + u':' + m_nonce + u':' + ha2);

    QString result = QStringLiteral("Digest username=\"%1\", realm=\"%2\", nonce=\"%3\", algorithm=%4, uri=\"%5\"")
                         .arg(user, m_realm, m_nonce, m_algorithm, uri);
    if (m_qopAuth)
        result += QStringLiteral(", qop=auth, nc=%1, cnonce=\"%2\"").arg(nc, cnonce);
    result += QStringLiteral(", response=\"%1\"").arg(response);
    if (m_hasOpaque)
        result += QStringLiteral(", opaque=\"%1\"").arg(m_opaque);
    return result;
}

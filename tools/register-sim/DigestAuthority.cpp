/*
 * Checks HTTP Digest authorization with qop "auth" for one fixed user, realm and password, using
 * MD5 or MD5-sess. challenge() issues a fresh nonce and records it with a last count of 0.
 * accepts() parses the Authorization line, rebuilds the expected response and only then checks
 * under the mutex that the nonce is known and its nc has grown. A response is accepted only for a
 * nonce this instance issued, and only while that nonce is among the 4096 most recent.
 */
#include "DigestAuthority.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace {

QByteArray md5Hex(const QByteArray &text)
{
    // toHex gives lowercase hex, the form both hash inputs and the expected response use.
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The name="value" and name=token pairs of an Authorization line.
QHash<QByteArray, QByteArray> digestFields(const QByteArray &line)
{
    QHash<QByteArray, QByteArray> fields;
    QByteArray rest = line.trimmed();
    // A line that does not start with "Digest " gives no fields, so the username check in accepts
    // fails.
    if (!rest.startsWith("Digest "))
        return fields;
    // Skips the seven characters of "Digest ".
    rest = rest.mid(7);
    qsizetype i = 0;
    while (i < rest.size()) {
        // Skips the separators between pairs.
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == ','))
            ++i;
        // With no '=' left, the rest is ignored.
        const qsizetype eq = rest.indexOf('=', i);
        if (eq < 0)
            break;
        // Names are lowercased, so "NC" and "nc" are the same; a repeated name keeps its last
        // value.
        const QByteArray name = rest.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray value;
        // A quoted value runs to the next unescaped quote.
        if (i < rest.size() && rest[i] == '"') {
            ++i;
            while (i < rest.size() && rest[i] != '"') {
                // A backslash takes the next character as is, for example \" inside a value.
                if (rest[i] == '\\' && i + 1 < rest.size())
                    ++i;
                value += rest[i++];
            }
            ++i;
        } else {
            // An unquoted token ends at the next comma or at the end of the line.
            const qsizetype end = rest.indexOf(',', i);
            value = rest.mid(i, (end < 0 ? rest.size() : end) - i).trimmed();
            i = end < 0 ? rest.size() : end;
        }
        fields.insert(name, value);
    }
    return fields;
}

} // namespace

DigestAuthority::DigestAuthority(const QByteArray &password, const QByteArray &algorithm)
    : m_password(password), m_algorithm(algorithm)
{
    // One random opaque per instance; every response must echo it, so a new instance rejects
    // responses to challenges from an earlier one.
    m_opaque = md5Hex(QByteArray::number(QRandomGenerator::system()->generate64()));
}

QByteArray DigestAuthority::challenge()
{
    QMutexLocker lock(&m_mutex);
    // The nonce hashes the time, a running count and a random number, so two challenges in the
    // same millisecond still differ.
    const QByteArray nonce = md5Hex(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ':' +
                                    QByteArray::number(++m_issued) + ':' +
                                    QByteArray::number(QRandomGenerator::system()->generate64()));
    // Starting at 0 means the first accepted nc must be at least 1.
    m_lastCount.insert(nonce, 0);
    m_nonceOrder.append(nonce);
    // Beyond 4096 nonces the oldest is dropped, and responses to it then fail the lookup below.
    if (m_nonceOrder.size() > 4096)
        m_lastCount.remove(m_nonceOrder.takeFirst());
    return "Digest realm=\"" + QByteArray(Realm) + "\", qop=\"auth\", nonce=\"" + nonce + "\", opaque=\"" +
           m_opaque + "\", algorithm=" + m_algorithm;
}

bool DigestAuthority::accepts(const QByteArray &method, const QByteArray &target, const QByteArray &authorization)
{
    const auto f = digestFields(authorization);
    const QByteArray nonce = f.value("nonce");
    // The uri must equal the request target byte for byte. A missing algorithm counts as MD5 and
    // is compared without regard to case.
    if (f.value("username") != UserName || f.value("realm") != Realm || f.value("uri") != target ||
        f.value("opaque") != m_opaque || f.value("qop") != "auth" ||
        f.value("algorithm", "MD5").compare(m_algorithm, Qt::CaseInsensitive) != 0)
        return false;

    bool countOk = false;
    // nc is hexadecimal, so "0000000a" is 10.
    const quint32 count = f.value("nc").toUInt(&countOk, 16);
    const QByteArray cnonce = f.value("cnonce");
    if (!countOk || cnonce.isEmpty())
        return false;

    // For MD5-sess, HA1 is hashed again with the nonce and cnonce.
    QByteArray ha1 = md5Hex(QByteArray(UserName) + ':' + Realm + ':' + m_password);
    if (m_algorithm == "MD5-sess")
        ha1 = md5Hex(ha1 + ':' + nonce + ':' + cnonce);
    const QByteArray ha2 = md5Hex(method + ':' + target);
    // The nc text is hashed as sent, not its parsed number.
    const QByteArray expected = md5Hex(ha1 + ':' + nonce + ':' + f.value("nc") + ':' + cnonce + ":auth:" + ha2);
    // The response is lowercased to match md5Hex's output.
    if (f.value("response").toLower() != expected)
        return false;

    // Only the nonce table is locked; the hashing above runs without the lock.
    QMutexLocker lock(&m_mutex);
    const auto it = m_lastCount.find(nonce);
    // After nc 2 is accepted, nc 1 or 2 fails and 3 passes; a jump to 5 also passes.
    if (it == m_lastCount.end() || count <= it.value())
        return false; // not ours, or a replayed count
    it.value() = count;
    return true;
}

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

// The register's side of HTTP digest authentication (RFC 2617): it hands out
// its own nonces in challenges and checks the answers against the password.
// User name "1", qop "auth", an opaque value, algorithm MD5 or MD5-sess.
class DigestAuthority {
public:
    DigestAuthority(const QByteArray &password, const QByteArray &algorithm);

    // A fresh challenge: the value of a WWW-Authenticate line.
    QByteArray challenge();
    // Whether an Authorization line answers one of our nonces correctly for this
    // method and request target. A nonce count must rise with every answer.
    bool accepts(const QByteArray &method, const QByteArray &target, const QByteArray &authorization);

    static constexpr const char *Realm = "register";
    static constexpr const char *UserName = "1";

private:
    QByteArray m_password;
    QByteArray m_algorithm;
    QByteArray m_opaque;
    QMutex m_mutex;
    QHash<QByteArray, quint32> m_lastCount; // nonce -> last nonce count accepted
    QList<QByteArray> m_nonceOrder;         // oldest first, to bound the table
    quint64 m_issued = 0;
};

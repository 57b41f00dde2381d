#pragma once

#include <QString>

// The client side of RFC 2617 digest authentication: remembers the last
// challenge and builds the Authorization value for a request. A new nonce
// restarts the nonce count; each answer built counts one up.
class DigestAuth
{
public:
    // Takes the parameters of a "Digest ..." challenge (the text after the
    // scheme). Throws RegisterError when the algorithm is neither MD5 nor MD5-sess.
    void takeChallenge(const QString &parameters);
    bool hasChallenge() const { return !m_nonce.isEmpty(); }

    // The Authorization value for one request. An empty cnonce draws a random one.
    QString answer(const QString &user, const QString &password, const QString &method, const QString &uri,
                   QString cnonce = {});

    int nonceCount() const { return m_nonceCount; }

private:
    QString m_realm, m_nonce, m_opaque, m_algorithm;
    bool m_hasOpaque = false;
    bool m_qopAuth = false;
    int m_nonceCount = 0;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A plain libcurl request for the simulated register's own tests. libcurl's
// digest answer is an implementation independent of ours, so it also checks
// that the simulator follows RFC 2617.
struct HttpFetch {
    explicit HttpFetch(const QString &url, const QString &password = {}) : url(url), password(password) {}

    QString url;
    QString password;           // empty: no authentication
    QByteArray override;        // value of X-HTTP-Method-Override after "Name: " (" PATCH" gives two blanks)
    QByteArray body;            // sent by POST when `post` is set
    bool post = false;
    bool formContentType = false; // else the POST carries no Content-Type line
    bool http10 = false;
    QList<QByteArray> extraHeaders;

    struct Reply {
        int curlCode = 0;        // 0 when the exchange completed
        long status = 0;         // last HTTP status
        QByteArray body;         // last answer's body
        QList<QByteArray> headers; // header lines of every answer received

        // The first header line that starts with `start`, or an empty array.
        QByteArray headerLine(const QByteArray &start) const
        {
            for (const QByteArray &line : headers)
                if (line.startsWith(start))
                    return line;
            return {};
        }
    };
    Reply run() const;
};

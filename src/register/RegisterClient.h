#pragma once

#include "core/CancelToken.h"
#include "register/DigestAuth.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// The HTTP client of one command step with the active register (libcurl with
// our own digest answer). Its requests block the calling thread: the window
// runs its commands on a worker (see Worker), whose "Стоп" aborts them.
//
// Wire behaviour: GET as HTTP/1.1; POST as HTTP/1.0 on a fresh connection with
// "Connection: keep-alive"; our own Referer and Accept-Encoding lines; no
// Expect line; no redirects, no cookies, no decoding of a Content-Encoding.
// A 401 is answered for the scheme it names and the request repeated, at most
// three times per request. Every failure throws RegisterError.
class RegisterError;

class RegisterClient
{
public:
    explicit RegisterClient(const QString &baseUrl);
    ~RegisterClient();
    RegisterClient(const RegisterClient &) = delete;
    RegisterClient &operator=(const RegisterClient &) = delete;

    QString baseUrl() const { return m_baseUrl; }

    void setCredentials(const QString &user, const QString &password);
    // The register's serial number, named when it refuses the password.
    void setSerial(const QString &serial) { m_serial = serial; }
    // Called on every challenge before it is answered, with the client and the
    // scheme ("Digest", "Basic"); it may set the credentials. Without a handler,
    // a client whose password is empty or only blanks does not answer.
    using ChallengeHandler = std::function<void(RegisterClient &client, const QString &scheme)>;
    void setChallengeHandler(ChallengeHandler handler);

    // GET: the body as text by the answer's character set (one character per byte
    // when it names none).
    QString RegisterGet(const QString &path);
    // GET: the body bytes as received.
    QByteArray RegisterGetRaw(const QString &path);
    // POST of `body`. `methodOverride` (" PUT", " PATCH") goes out as the
    // X-HTTP-Method-Override value as given; `contentType` empty sends no
    // Content-Type line. The answer as text by its character set.
    QString RegisterWrite(const QString &path, const QByteArray &body, const QString &methodOverride = {},
                          const QString &contentType = {});

    // Aborts the transfer in flight at once, and refuses any later one; the
    // request then throws RegisterError (Stopped). Safe to call from any thread
    // while another one runs a request.
    void abort();
    // The client is aborted when `token` is cancelled, also when it is
    // cancelled already.
    void abortOn(CancelToken &token);

    // Connect time-out and the longest wait for data, one setting for every client
    // of the process (10 s; tests shorten it).
    static void setTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds timeout();
    // The overall deadline of one request (60 s; tests shorten it), lengthened
    // for a large transfer by the time it takes at 64 KiB/s: a register that
    // answers a byte at a time cannot hold a command for ever.
    static void setDeadline(std::chrono::milliseconds deadline);
    // Answers above this size are refused rather than held in memory.
    static constexpr qsizetype MaxAnswerSize = 64 * 1024 * 1024;

private:
    struct Request {
        bool post = false;
        QString path;
        QByteArray body;
        QString methodOverride;
        QString contentType;
    };
    struct Response {
        long status = 0;
        QByteArray statusLine;
        QList<QByteArray> headers;
        QByteArray body;
        QByteArray header(const char *name) const;
        QList<QByteArray> headerValues(const char *name) const;
    };

    Response exchange(const Request &request);
    Response send(const Request &request, const QString &authorization, const QElapsedTimer &started);
    RegisterError wrongPassword(const Response &response) const;
    QString authorizationFor(const Request &request);

    QString m_baseUrl;
    QString m_serial;
    QString m_user, m_password;
    ChallengeHandler m_challengeHandler;
    DigestAuth m_digest;
    enum Scheme { NoScheme, Digest, Basic } m_scheme = NoScheme;
    void *m_curl = nullptr;
    struct Sockets;
    std::unique_ptr<Sockets> m_sockets; // the connections curl holds, for abort()
    CancelToken::Abort m_abortOnCancel; // before the sockets go, cancel() no longer reaches them
};

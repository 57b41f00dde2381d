/*
 * Talks HTTP to a register through one curl handle per client: exchange calls send, answers 401
 * challenges with Digest or Basic and retries, and returns only a 2xx answer. send fills a
 * Transfer through the header, body and progress callbacks, which enforce the size limits, the
 * read time-out and the growing deadline, and turns any failure into a RegisterError. Sockets
 * tracks curl's sockets so abort, or a cancelled token, can shut them from another thread.
 */
#include "register/RegisterClient.h"

#include "register/AnswerText.h"
#include "register/LinkFailure.h"
#include "register/RegisterError.h"

#include <QElapsedTimer>
#include <atomic>
#include <curl/curl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Shared by every client: setTimeout and setDeadline change all later sends, whichever client
// calls them.
std::atomic<long long> timeoutMs{10000};
// The overall deadline in milliseconds before the bytes moved extend it.
std::atomic<long long> deadlineMs{60000};
// A large transfer earns time beyond the deadline at this slowest sound rate, so
// that only a register that stalls or trickles runs out of it.
constexpr long long SlowestBytesPerSecond = 64 * 1024;
constexpr int MaxAuthenticationAttempts = 3;

// The header lines of an answer together; a register's are a few hundred bytes.
constexpr qsizetype MaxHeaderSize = 256 * 1024;

// What one transfer collects on the worker thread.
struct Transfer {
    QByteArray statusLine;
    QList<QByteArray> headers;
    // Counted over every header line of every response in the transfer, interim ones included.
    qsizetype headerBytes = 0;
    QByteArray body;
    // Set by either data callback when its limit is passed; headerBytes tells which.
    bool tooLarge = false;
    bool timedOut = false;
    bool pastDeadline = false;
    // Copied from the exchange's timer, so the deadline counts from the first try.
    QElapsedTimer sinceStart;
    // Restarted by every header line, body chunk and change in the progress counters.
    QElapsedTimer sinceData;
    // Bytes moved both ways so far, as the progress callback last saw them.
    curl_off_t seen = 0;
    long long limitMs = 0;
    long long deadlineMs = 0;
};

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    t->sinceData.restart();
    t->headerBytes += qsizetype(size * count);
    // Returning a count other than the one given makes curl end the transfer with an error, which
    // send reports as too large.
    if (t->headerBytes > MaxHeaderSize) {
        t->tooLarge = true;
        return 0;
    }
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // Clearing here leaves only the final response's status line and headers.
    if (line.startsWith("HTTP/")) { // a new response (after an interim one)
        t->statusLine = line;
        t->headers.clear();
    } else if (!line.isEmpty()) {
        t->headers.append(line);
    }
    return size * count;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    t->sinceData.restart();
    // Checked before appending, so the body never exceeds MaxAnswerSize.
    if (t->body.size() + qsizetype(size * count) > RegisterClient::MaxAnswerSize) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, qsizetype(size * count));
    return size * count;
}

// The read time-out (the longest wait without any data either way) and the
// overall deadline of the request, which grows with the bytes moved.
int onProgress(void *user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto *t = static_cast<Transfer *>(user);
    // Any change in the counters counts as data, upload included.
    if (downloaded + uploaded != t->seen) {
        t->seen = downloaded + uploaded;
        t->sinceData.restart();
    }
    if (t->sinceData.elapsed() > t->limitMs) {
        t->timedOut = true;
        // A non-zero return aborts the transfer; send reads the flag to report it as a time-out.
        return 1;
    }
    // Each 64 KiB moved adds one second: with the 60 s default and 1 MiB moved, the limit is 60 +
    // 16 = 76 s.
    if (t->sinceStart.elapsed() > t->deadlineMs + t->seen * 1000 / SlowestBytesPerSecond) {
        t->pastDeadline = true;
        return 1;
    }
    return 0;
}

QString statusError(const QByteArray &statusLine, long status)
{
    // At most 200 bytes of the status line; with no line, for example "HTTP 404".
    QString text = QString::fromLatin1(statusLine.left(200)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("HTTP %1").arg(status);
    return text;
}
} // namespace

// The sockets of the client's connections. curl opens and closes them through
// these callbacks, so that abort() can shut them down from another thread: a
// transfer waiting for the register wakes at once instead of at curl's next
// look at its progress, up to a second later.
struct RegisterClient::Sockets {
    std::mutex mutex;
    QList<curl_socket_t> open;
    bool aborted = false;

    static curl_socket_t opening(void *user, curlsocktype, curl_sockaddr *address)
    {
        auto *s = static_cast<Sockets *>(user);
        const std::lock_guard lock(s->mutex);
        // After abort no new socket is opened, so curl fails to connect instead of starting
        // afresh.
        if (s->aborted)
            return CURL_SOCKET_BAD;
        // SOCK_CLOEXEC keeps the socket from being inherited across exec.
        const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket != CURL_SOCKET_BAD)
            s->open.append(socket);
        return socket;
    }
    static int closing(void *user, curl_socket_t socket)
    {
        auto *s = static_cast<Sockets *>(user);
        const std::lock_guard lock(s->mutex);
        s->open.removeOne(socket);
        // Removed under the lock before closing, so abort never shuts a descriptor that is already
        // closed.
        return ::close(socket);
    }
};

void RegisterClient::abort()
{
    // The flag is never cleared, so every later send on this client ends in Stopped.
    const std::lock_guard lock(m_sockets->mutex);
    m_sockets->aborted = true;
    // shutdown rather than close: curl still owns each descriptor and closes it through closing,
    // while a blocked read or write returns at once.
    for (curl_socket_t socket : m_sockets->open)
        ::shutdown(socket, SHUT_RDWR);
}

void RegisterClient::abortOn(CancelToken &token)
{
    // The handler calls abort on this client once the token is cancelled.
    m_abortOnCancel = token.onCancel([this] { abort(); });
}

QByteArray RegisterClient::Response::header(const char *name) const
{
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.constFirst();
}

QList<QByteArray> RegisterClient::Response::headerValues(const char *name) const
{
    QList<QByteArray> values;
    // Names match in any case: "Content-Type" finds "content-type: text/html" and yields
    // text/html.
    const QByteArray prefix = QByteArray(name).toLower() + ':';
    for (const QByteArray &line : headers)
        if (line.toLower().startsWith(prefix))
            values.append(line.mid(prefix.size()).trimmed());
    return values;
}

RegisterClient::RegisterClient(const QString &baseUrl) : m_baseUrl(baseUrl), m_sockets(std::make_unique<Sockets>())
{
    static std::once_flag once;
    // curl's global setup runs once per process, before the first handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    if (!m_curl)
        throw RegisterError(QStringLiteral("не удалось создать HTTP-клиент"));
}

RegisterClient::~RegisterClient()
{
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

void RegisterClient::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void RegisterClient::setChallengeHandler(ChallengeHandler handler)
{
    m_challengeHandler = std::move(handler);
}

void RegisterClient::setTimeout(std::chrono::milliseconds timeout)
{
    timeoutMs = timeout.count();
}

std::chrono::milliseconds RegisterClient::timeout()
{
    return std::chrono::milliseconds(timeoutMs.load());
}

void RegisterClient::setDeadline(std::chrono::milliseconds deadline)
{
    deadlineMs = deadline.count();
}

QString RegisterClient::RegisterGet(const QString &path)
{
    const Response r = exchange({false, path, {}, {}, {}});
    return AnswerBodyToText(r.body, r.header("Content-Type"));
}

QByteArray RegisterClient::RegisterGetRaw(const QString &path)
{
    // The body bytes as received, with no character decoding.
    return exchange({false, path, {}, {}, {}}).body;
}

QString RegisterClient::RegisterWrite(const QString &path, const QByteArray &body, const QString &methodOverride,
                                      const QString &contentType)
{
    const Response r = exchange({true, path, body, methodOverride, contentType});
    return AnswerBodyToText(r.body, r.header("Content-Type"));
}

QString RegisterClient::authorizationFor(const Request &request)
{
    // With no user name no Authorization is sent, whatever the scheme.
    if (m_user.isEmpty())
        return {};
    // The uri hashed and sent is the path alone, without the base address.
    if (m_scheme == Digest && m_digest.hasChallenge())
        return m_digest.answer(m_user, m_password, request.post ? QStringLiteral("POST") : QStringLiteral("GET"),
                               request.path);
    if (m_scheme == Basic)
        return QStringLiteral("Basic ") + QString::fromLatin1((m_user + u':' + m_password).toUtf8().toBase64());
    // Any other state, Digest without a challenge included, sends none.
    return {};
}

RegisterClient::Response RegisterClient::exchange(const Request &request)
{
    Response response;
    QElapsedTimer started; // the deadline covers the whole request, challenges included
    started.start();
    // The first send goes with whatever scheme is known; after three answered challenges, a fourth
    // 401 throws, so one exchange makes at most four sends.
    for (int attempts = 0;; ++attempts) {
        response = send(request, authorizationFor(request), started);
        if (response.status != 401)
            break;
        // Still refused after its own challenge was answered: the password is wrong.
        if (attempts == MaxAuthenticationAttempts)
            throw wrongPassword(response);

        // Digest is preferred when the register offers several schemes.
        QByteArray digest, basic;
        // Only the first Digest and the first Basic offer count.
        for (const QByteArray &value : response.headerValues("WWW-Authenticate")) {
            if (value.toLower().startsWith("digest") && digest.isEmpty())
                digest = value;
            else if (value.toLower().startsWith("basic") && basic.isEmpty())
                basic = value;
        }
        // A 401 that offers neither scheme cannot be answered and is reported by its status line.
        if (digest.isEmpty() && basic.isEmpty())
            throw RegisterError(statusError(response.statusLine, response.status));
        // The handler is told the scheme about to be used; without one, a blank password is
        // refused before any retry.
        if (m_challengeHandler)
            m_challengeHandler(*this, digest.isEmpty() ? QStringLiteral("Basic") : QStringLiteral("Digest"));
        else if (m_password.trimmed().isEmpty())
            throw wrongPassword(response);
        if (!digest.isEmpty()) {
            // mid(6) drops the word "Digest"; the blank after it is skipped by the parameter
            // parser.
            m_digest.takeChallenge(QString::fromLatin1(digest.mid(6)));
            m_scheme = Digest;
        } else {
            m_scheme = Basic;
        }
    }
    // Redirects are not followed, so a 3xx ends here as an error like any other non-2xx status.
    if (response.status < 200 || response.status >= 300)
        throw RegisterError(statusError(response.statusLine, response.status));
    return response;
}

RegisterError RegisterClient::wrongPassword(const Response &response) const
{
    // The address is what follows "://" in the base URL; a known serial number names the register
    // instead.
    const QString address = m_baseUrl.section(QStringLiteral("://"), 1);
    return RegisterError::wrongPassword(m_serial.isEmpty() ? QStringLiteral("по адресу ") + address : m_serial,
                                        statusError(response.statusLine, response.status));
}

RegisterClient::Response RegisterClient::send(const Request &request, const QString &authorization,
                                              const QElapsedTimer &started)
{
    // Without an address the path would be taken for the host name.
    if (m_baseUrl.trimmed().endsWith(QLatin1String("://")))
        throw RegisterError(QStringLiteral("не задан IP-адрес РРО (вкладка «Регистрация PPO»)"));
    CURL *curl = static_cast<CURL *>(m_curl);
    // Reset clears every option of the previous send, so each one is set anew below; the handle
    // keeps its live connections.
    curl_easy_reset(curl);

    const QByteArray url = (m_baseUrl + request.path).toUtf8();
    curl_slist *headers = nullptr;
    auto addHeader = [&headers](const QString &line) {
        headers = curl_slist_append(headers, line.toUtf8().constData());
    };
    addHeader(QStringLiteral("Referer: ") + m_baseUrl + QStringLiteral("/index.html"));
    // Our own line, so that curl never decodes a compressed body.
    addHeader(QStringLiteral("Accept-Encoding: gzip, deflate, sdch, identity"));
    // An empty Expect stops curl from sending "Expect: 100-continue" and waiting for the interim
    // answer.
    addHeader(QStringLiteral("Expect:"));
    if (!authorization.isEmpty())
        addHeader(QStringLiteral("Authorization: ") + authorization);
    if (request.post) {
        addHeader(QStringLiteral("Connection: keep-alive"));
        // "Content-Type:" alone removes curl's default form type.
        addHeader(QStringLiteral("Content-Type:") +
                  (request.contentType.isEmpty() ? QString() : QStringLiteral(" ") + request.contentType));
        if (!request.methodOverride.isEmpty()) // sent byte for byte: the value keeps its leading blank
            addHeader(QStringLiteral("X-HTTP-Method-Override: ") + request.methodOverride);
    }

    Transfer t;
    char curlText[CURL_ERROR_SIZE] = {};
    // Read once, so a change made during this transfer applies from the next send.
    t.limitMs = timeoutMs.load();
    t.deadlineMs = deadlineMs.load();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (compatible; orneta)");
    // Keeps curl's time-outs from using signals, which do not suit a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlText);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // The connect wait uses the same read time-out.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(t.limitMs));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, Sockets::opening);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, m_sockets.get());
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, Sockets::closing);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, m_sockets.get());
    if (request.post) {
        // A POST goes as HTTP/1.0 on a connection of its own.
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        // curl reads the body from request.body without copying it; the request lives in exchange
        // until perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = CURLE_OK;
    t.sinceStart = started;
    t.sinceData.start();
    code = curl_easy_perform(curl);
    // Freed before any of the throws below.
    curl_slist_free_all(headers);

    {
        const std::lock_guard lock(m_sockets->mutex);
        // Checked first: an abort hides whatever error the shut-down sockets caused.
        if (m_sockets->aborted)
            throw RegisterError({}, RegisterError::Stopped);
    }
    // Both limits set tooLarge; a header count past its limit tells the header case apart.
    if (t.tooLarge && t.headerBytes > MaxHeaderSize)
        throw RegisterError(QStringLiteral("заголовок ответа больше %1 КБ").arg(MaxHeaderSize / 1024),
                            RegisterError::AnswerTooLarge);
    if (t.tooLarge)
        throw RegisterError(QStringLiteral("ответ больше %1 МБ").arg(MaxAnswerSize / (1024 * 1024)),
                            RegisterError::AnswerTooLarge);
    if (code != CURLE_OK || t.pastDeadline || t.timedOut) {
        // Our own waits end the transfer through the progress callback: they
        // give the detail themselves.
        LinkFailure::Transfer failed;
        // A callback abort comes back as CURLE_ABORTED_BY_CALLBACK and is reported as a time-out.
        failed.curlCode = t.pastDeadline || t.timedOut ? CURLE_OPERATION_TIMEDOUT : code;
        curl_off_t connectTime = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
        // Any sign that the register took the connection picks "too slow" over "not answering".
        failed.connected = connectTime > 0 || t.headerBytes > 0 || t.seen > 0;
        if (t.pastDeadline)
            failed.detail = QStringLiteral("ответ не получен за %1 с")
                                .arg(QString::number(t.sinceStart.elapsed() / 1000.0, 'f', 1));
        else if (t.timedOut)
            failed.detail = QStringLiteral("ни байта за %1 с").arg(QString::number(t.limitMs / 1000.0, 'f', 1));
        else
            failed.detail = QString::fromUtf8(curlText[0] ? curlText : curl_easy_strerror(code)).trimmed();
        throw LinkFailure::error(failed, m_baseUrl.mid(m_baseUrl.indexOf(QLatin1String("://")) + 3));
    }
    Response response;
    // The status of the final response, after any interim ones.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.statusLine = t.statusLine;
    response.headers = t.headers;
    response.body = std::move(t.body);
    return response;
}

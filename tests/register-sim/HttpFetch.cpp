/*
 * Performs one blocking libcurl request described by an HttpFetch and returns the curl result, the
 * last answer's status and body, and the trimmed header lines of every answer, so a digest
 * challenge stays visible after the retry. The header list joins extraHeaders, an optional
 * override line and removal lines.
 */
#include "HttpFetch.h"

#include <curl/curl.h>

namespace {

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    // Returning anything other than the full byte count makes libcurl abort the transfer with a
    // write error.
    return size * count;
}

size_t collectLine(char *data, size_t size, size_t count, void *target)
{
    static_cast<QList<QByteArray> *>(target)->append(QByteArray(data, qsizetype(size * count)).trimmed());
    return size * count;
}

} // namespace

HttpFetch::Reply HttpFetch::run() const
{
    Reply reply;
    CURL *curl = curl_easy_init();
    const QByteArray address = url.toUtf8();
    const QByteArray secret = password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
    if (!password.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_DIGEST));
        curl_easy_setopt(curl, CURLOPT_USERNAME, "1");
        curl_easy_setopt(curl, CURLOPT_PASSWORD, secret.constData());
    }
    if (http10)
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_slist *headers = nullptr;
    QList<QByteArray> lines = extraHeaders;
    if (!override.isNull())
        lines << "X-HTTP-Method-Override: " + override;
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
        // A header name with nothing after the colon makes libcurl drop the header it would add
        // itself: here Expect, and below the form Content-Type that POSTFIELDS brings with it.
        lines << "Expect:";
        if (!formContentType)
            lines << "Content-Type:";
    }
    for (const QByteArray &line : lines)
        headers = curl_slist_append(headers, line.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    reply.curlCode = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

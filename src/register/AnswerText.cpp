/*
 * Turns register answers into text: DecodeAnswerText re-joins UTF-8 pairs in text whose characters
 * are bytes, InflateToText unpacks a zlib stream to one character per byte, and AnswerBodyToText
 * picks the body's character set from its Content-Type, falling back to one character per byte,
 * the kind of text DecodeAnswerText expects.
 */
#include "register/AnswerText.h"

#include "register/RegisterError.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <zlib.h>

#include <algorithm>
#include <limits>

QString DecodeAnswerText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A character without bit 0x80, or a last character with nothing to pair, passes
        // unchanged.
        if ((c.unicode() & 0x80) == 0 || i + 1 == n) {
            result += c;
            continue;
        }
        // The following character is consumed in both branches, so it never starts a pair of its
        // own; only its low byte is looked at.
        const QChar next = text[++i];
        const ushort b = next.unicode() & 0xFF;
        if ((b & 0xC0) == 0x80) {
            // Example: U+00D0 then U+0094 give ((0xD0 & 0x3F) << 6) + (0x94 & 0x3F) = 0x400 + 0x14
            // = U+0414.
            result += QChar(ushort(((c.unicode() & 0x3F) << 6) + (b & 0x3F)));
        } else {
            result += c;
            result += QChar(b);
        }
    }
    return result;
}

QString InflateToText(const QByteArray &bytes, qsizetype limit)
{
    z_stream stream{};
    // Window bits 15 take a zlib-wrapped stream, neither raw deflate nor gzip.
    if (inflateInit2(&stream, 15) != Z_OK)
        throw RegisterError(QStringLiteral("распаковка не началась (zlib)"), RegisterError::AnswerDamaged);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    // An answer is at most MaxAnswerSize bytes, far below what one uInt holds.
    stream.avail_in = uInt(std::min<qsizetype>(bytes.size(), std::numeric_limits<uInt>::max()));
    QByteArray out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // Checked before appending, so out never grows past limit; the stream is freed before the
        // throw.
        if (out.size() + produced > limit) {
            inflateEnd(&stream);
            throw RegisterError(QStringLiteral("распакованная таблица больше %1 МБ").arg(limit / (1024 * 1024)),
                                RegisterError::AnswerTooLarge);
        }
        out.append(buffer, produced);
    }
    inflateEnd(&stream);
    // zlib's own texts are English: its status code is the detail.
    if (status == Z_BUF_ERROR) // the data ended before the stream's end mark
        throw RegisterError(QStringLiteral("сжатая таблица: поток оборван"), RegisterError::AnswerDamaged);
    if (status != Z_STREAM_END)
        throw RegisterError(QStringLiteral("сжатая таблица: поток испорчен (код zlib %1)").arg(status),
                            RegisterError::AnswerDamaged);
    return QString::fromLatin1(out);
}

QString AnswerBodyToText(const QByteArray &body, const QByteArray &contentType)
{
    // Captures the value up to a quote, semicolon or blank: text/html; charset="windows-1251"
    // gives windows-1251.
    static const QRegularExpression charsetParameter(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetParameter.match(QString::fromLatin1(contentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    // No charset parameter, or one QStringDecoder does not know, falls back to one character per
    // byte.
    return QString::fromLatin1(body);
}

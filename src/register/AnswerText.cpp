#include "register/AnswerText.h"

#include "register/RegisterError.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <zlib.h>

QString DecodeAnswerText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if ((c.unicode() & 0x80) == 0 || i + 1 == n) {
            result += c;
            continue;
        }
        const QChar next = text[++i];
        const ushort b = next.unicode() & 0xFF;
        if ((b & 0xC0) == 0x80) {
            result += QChar(ushort(((c.unicode() & 0x3F) << 6) + (b & 0x3F)));
        } else {
            result += c;
            result += QChar(b);
        }
    }
    return result;
}

QString InflateToText(const QByteArray &bytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15) != Z_OK)
        throw RegisterError(QStringLiteral("Не удалось распаковать ответ РРО"));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) // broken, or cut before its end mark
        throw RegisterError(QStringLiteral("Сжатый ответ РРО повреждён"));
    return QString::fromLatin1(out);
}

QString AnswerBodyToText(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charsetParameter(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetParameter.match(QString::fromLatin1(contentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

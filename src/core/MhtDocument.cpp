/*
 * Extracts the HTML page from a saved web page file. html() turns CRLF line ends into "\n" and
 * splits off the top headers with splitEntity(). A file that is not multipart is returned whole if
 * it looks like HTML. Otherwise html() walks the body from one boundary delimiter to the next, and
 * the first part whose headers name text/html goes to decodePart(). decodePart() undoes the
 * transfer encoding and decodes the bytes with the part's charset, or with UTF-8 if there is none.
 */
#include "core/MhtDocument.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace
{
struct Part {
    QByteArray headers; // unfolded, as written
    QByteArray body;
    bool has(const char *text) const { return headers.toLower().contains(text); }
};

// Splits a MIME entity (line ends already "\n") at its first blank line.
Part splitEntity(const QByteArray &entity)
{
    // An entity with no blank line is all headers, and its body is empty.
    const qsizetype end = entity.indexOf("\n\n");
    Part part;
    part.headers = end < 0 ? entity : entity.left(end);
    // Joins continuation lines (those starting with a space or tab) onto the previous line, so
    // that has() and headerParameter() see each header whole.
    part.headers.replace("\n ", " ").replace("\n\t", " ");
    part.body = end < 0 ? QByteArray() : entity.mid(end + 2);
    return part;
}

QByteArray headerParameter(const QByteArray &headers, const char *name)
{
    // Matches name=value with or without quotes, and the value stops at a quote, semicolon or
    // blank: 'charset="windows-1251"' gives windows-1251. The match ignores case and is not tied
    // to one header, so the first occurrence anywhere in the headers wins.
    const QRegularExpression pattern(QStringLiteral("%1\\s*=\\s*\"?([^\";\\s]+)").arg(QLatin1String(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(headers));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        bool ok = false;
        // An "=" right before a line end is a soft break; both characters are dropped and the two
        // lines join.
        if (in[i] == '=' && i + 1 < in.size() && in[i + 1] == '\n') {
            ++i; // a soft line break
        } else if (const char byte = char(in.mid(i + 1, 2).toInt(&ok, 16)); in[i] == '=' && ok) {
            out += byte;
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

QString decodePart(const Part &part)
{
    QByteArray body = part.body;
    if (part.has("content-transfer-encoding: quoted-printable"))
        body = decodeQuotedPrintable(body);
    else if (part.has("content-transfer-encoding: base64"))
        body = QByteArray::fromBase64(body);
    // A missing or unknown charset leaves the decoder invalid, and UTF-8 is used instead.
    QStringDecoder decoder(headerParameter(part.headers, "charset"));
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}
} // namespace

namespace MhtDocument
{

QString html(const QByteArray &file)
{
    QByteArray text = file;
    text.replace("\r\n", "\n");
    const Part top = splitEntity(text);
    if (!top.has("multipart/")) {
        // The original bytes are decoded as UTF-8, and the text is kept only if it holds "<html"
        // in any case.
        const QString whole = QString::fromUtf8(file);
        return whole.contains(QLatin1String("<html"), Qt::CaseInsensitive) ? whole : QString();
    }
    const QByteArray boundary = headerParameter(top.headers, "boundary");
    if (boundary.isEmpty())
        return QString();
    // Parts lie between lines "--boundary"; the first text/html one is the page.
    const QByteArray delimiter = "\n--" + boundary;
    // The leading "\n" lets a delimiter on the body's very first line be found like every later
    // one.
    const QByteArray body = "\n" + top.body;
    for (qsizetype start = body.indexOf(delimiter); start >= 0;) {
        // The part begins after the rest of the delimiter line.
        const qsizetype from = body.indexOf('\n', start + 1);
        if (from < 0)
            break;
        const qsizetype next = body.indexOf(delimiter, from);
        // Without a further delimiter, the part runs to the end of the body; the "\n" before the
        // next delimiter is left out.
        const Part part = splitEntity(body.mid(from + 1, next < 0 ? -1 : next - from - 1));
        if (part.has("content-type: text/html"))
            return decodePart(part);
        start = next;
    }
    return QString();
}

} // namespace MhtDocument

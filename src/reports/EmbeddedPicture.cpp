/*
 * Decodes a template picture's hex PropData into an image. The first byte gives the length of the
 * class name, imageStart finds a known signature just after it, and the reader's header size is
 * checked against MaxPixels before decoding. Each failure returns a null image with the reason in
 * *problem.
 */
#include "reports/EmbeddedPicture.h"

#include <QBuffer>
#include <QImageReader>

namespace EmbeddedPicture
{
namespace
{

// Where the graphic's own bytes start: at a known file signature within the
// first few bytes (a length may stand before it).
qsizetype imageStart(const QByteArray &bytes, qsizetype from)
{
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                            QByteArray("BM", 2), QByteArray("GIF8", 4)};
    // Offsets from `from` to `from + 8` are tried, so up to eight prefix bytes may precede the
    // signature. For example, a name length of 9 gives from = 10 and a search over offsets 10 to
    // 18.
    for (qsizetype at = from; at <= from + 8 && at < bytes.size(); ++at)
        for (const QByteArray &signature : signatures)
            if (QByteArrayView(bytes).sliced(at).startsWith(signature))
                return at;
    return -1;
}

} // namespace

QImage read(const QString &propData, QString *problem)
{
    const QByteArray bytes = QByteArray::fromHex(propData.toLatin1());
    // An empty input gives a name length of 0, so the search starts at offset 1 and finds nothing,
    // and the format is reported as unknown.
    const int nameLength = bytes.isEmpty() ? 0 : uchar(bytes[0]);
    const QString className = QString::fromLatin1(bytes.mid(1, nameLength));
    const qsizetype start = imageStart(bytes, 1 + nameLength);
    if (start < 0) {
        *problem = QStringLiteral("формат %1").arg(className.isEmpty() ? QStringLiteral("неизвестен") : className);
        return {};
    }
    QByteArray data = bytes.mid(start);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size comes from the header alone, so an oversized picture is refused before any pixels
    // are allocated. The product is taken in 64 bits so that it cannot overflow.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPixels) {
        *problem = size.isValid() ? QStringLiteral("больше 4096×4096 точек") : QStringLiteral("повреждена");
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        *problem = QStringLiteral("повреждена");
    return image;
}

} // namespace EmbeddedPicture

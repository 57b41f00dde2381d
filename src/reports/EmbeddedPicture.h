#pragma once

#include <QImage>
#include <QString>

// The picture a template keeps in a picture object's "Picture.PropData": the
// hex of the graphic's class name (a length byte and the name, "TPngImage")
// followed by the graphic's own bytes, PNG, JPEG, BMP or GIF, with or without
// their length in front.
namespace EmbeddedPicture
{

// Larger pictures are refused before they are decoded: a crafted file could
// otherwise ask for gigabytes.
constexpr qint64 MaxPixels = 4096 * 4096;

// The image, or a null image with *problem set to what stands in the way
// ("формат TMetafile", "больше 4096×4096 точек").
QImage read(const QString &propData, QString *problem);

} // namespace EmbeddedPicture

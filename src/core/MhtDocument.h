#pragma once

#include <QByteArray>
#include <QString>

// The HTML part of a saved web page (MIME "multipart/related", .mht), as text.
// A plain HTML file is taken as it is. Understands the 7bit/8bit,
// quoted-printable and base64 transfer encodings and the charset of the part.
namespace MhtDocument
{

// Empty when the file holds no HTML part.
QString html(const QByteArray &file);

} // namespace MhtDocument

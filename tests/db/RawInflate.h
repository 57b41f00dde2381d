#pragma once

#include <QByteArray>

#include <zlib.h>

// A raw Deflate stream (RFC 1951) inflated by zlib, or the text "broken stream"
// unless it ends exactly at its last byte.
inline QByteArray inflateRaw(const QByteArray &stream)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return "inflateInit2 failed";
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    int rc = Z_OK;
    char buffer[1 << 16];
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? out : QByteArray("broken stream");
}

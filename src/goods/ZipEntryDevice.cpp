/*
 * Exposes one zip entry as a QIODevice. The constructor stats the entry, records its compressed
 * size and opens it; readData inflates it and counts the bytes produced against the limits. Any
 * failure sets m_failed, and every later read then returns -1.
 */
#include "goods/ZipEntryDevice.h"

#include <zip.h>

ZipEntryDevice::ZipEntryDevice(zip_t *archive, const QString &name, qint64 limit) : m_limit(limit)
{
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.constData(), 0, &st) != 0)
        return;
    m_exists = true;
    // When the compressed size is unknown, it is 0. Past the first MiB the ratio check then fails,
    // since any positive count divided by 200 exceeds 0.
    m_compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(st.comp_size, INT64_MAX)) : 0;
    m_file = zip_fopen(archive, entry.constData(), 0);
    if (!m_file) {
        fail(QString::fromUtf8(zip_strerror(archive)));
        return;
    }
    // The device opens only when the entry opened, so a failed entry stays closed.
    open(QIODevice::ReadOnly);
}

ZipEntryDevice::~ZipEntryDevice()
{
    if (m_file)
        zip_fclose(m_file);
}

qint64 ZipEntryDevice::fail(const QString &text)
{
    m_failed = true;
    setErrorString(text);
    return -1;
}

bool ZipEntryDevice::atEnd() const
{
    // A sequential device counts as ended whenever its buffer is empty; this one
    // ends only when the entry has been read to its end.
    return (m_ended || m_failed || !m_file) && QIODevice::bytesAvailable() == 0;
}

qint64 ZipEntryDevice::readData(char *data, qint64 maxSize)
{
    if (m_failed || !m_file)
        return -1;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
    if (got < 0)
        return fail(QString::fromUtf8(zip_file_strerror(m_file)));
    if (got == 0)
        m_ended = true;
    m_produced += got;
    if (m_produced > m_limit)
        return fail(QStringLiteral("часть книги больше %1 МБ").arg(m_limit / (1024 * 1024)));
    // With a compressed size of 10240 bytes, reading fails once about 2,048,200 bytes have come
    // out, when produced / 200 reaches 10241.
    if (m_produced > 1024 * 1024 && m_produced / MaxRatio > m_compressed)
        return fail(QStringLiteral("часть книги сжата более чем в %1 раз").arg(MaxRatio));
    return got;
}

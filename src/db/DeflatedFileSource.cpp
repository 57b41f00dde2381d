/*
 * Feeds libzip an entry whose data ParallelDeflater has already compressed. libzip calls the
 * static call() with commands, and call() dispatches them to open, read, stat and fileAttributes
 * on the object passed as state. open starts a fresh deflater over the file. read copies the
 * deflater's pieces into libzip's buffer until an empty piece ends the stream, and stat then
 * reports the size and CRC gathered at that end. Failures go through fail(), which stores a libzip
 * error code for ZIP_SOURCE_ERROR and the program's own text for errorText().
 */
#include "db/DeflatedFileSource.h"

#include "core/AppError.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

DeflatedFileSource::DeflatedFileSource(const QString &file, int level, std::function<void(int percent)> percent,
                                       std::function<bool()> stopped)
    : m_file(file), m_level(level), m_percent(std::move(percent)), m_stopped(std::move(stopped))
{
    zip_error_init(&m_error);
}

DeflatedFileSource::~DeflatedFileSource()
{
    zip_error_fini(&m_error);
}

zip_source_t *DeflatedFileSource::source(zip_t *archive)
{
    // `this` becomes the state of every call, which is why the object must outlive the source.
    return zip_source_function(archive, &DeflatedFileSource::call, this);
}

zip_int64_t DeflatedFileSource::call(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *self = static_cast<DeflatedFileSource *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        return self->open();
    case ZIP_SOURCE_READ:
        return self->read(static_cast<char *>(data), length);
    case ZIP_SOURCE_CLOSE:
        // Dropping the deflater and the unread piece makes a later open start again from the
        // file's beginning.
        self->m_deflater.reset();
        self->m_piece.clear();
        self->m_file.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->m_error);
        if (!stat)
            return -1;
        self->stat(*stat);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto *attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &self->m_error);
        if (!attributes)
            return -1;
        return self->fileAttributes(*attributes);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->m_error, data, length);
    case ZIP_SOURCE_FREE:
        return 0; // the object belongs to the caller
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&self->m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_int64_t DeflatedFileSource::open()
{
    // Closing first lets a repeated open restart from the file's start instead of meeting an
    // already open QFile.
    m_file.close();
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(ZIP_ER_OPEN, QStringLiteral("не удалось открыть файл базы данных (%1)").arg(m_file.errorString()));
    m_deflater.emplace(m_file, m_level);
    m_piece.clear();
    m_taken = 0;
    m_ended = false;
    return 0;
}

zip_int64_t DeflatedFileSource::read(char *data, zip_uint64_t length)
{
    zip_uint64_t given = 0;
    try {
        while (given < length && !m_ended) {
            // When the current piece is used up, a stop is checked and the next piece fetched; an
            // empty piece marks the end, where the deflater's size and CRC are taken for stat.
            if (m_taken == m_piece.size()) {
                if (m_stopped && m_stopped())
                    return fail(ZIP_ER_CANCELLED, QStringLiteral("остановлено"));
                m_piece = m_deflater->next();
                m_taken = 0;
                if (m_piece.isEmpty()) {
                    m_ended = true;
                    m_size = m_deflater->size();
                    m_crc = m_deflater->crc();
                }
                reportProgress();
                // continue rechecks the loop, so an ended stream returns what was given so far,
                // possibly 0, which libzip takes as the end of the data.
                continue;
            }
            // Copies as much as fits. For example, with 100 bytes asked, 30 already given and 50
            // left in the piece, min(70, 50) = 50 bytes are copied, and the next pass fetches a
            // new piece.
            const qsizetype count =
                qsizetype(std::min<zip_uint64_t>(length - given, zip_uint64_t(m_piece.size() - m_taken)));
            std::memcpy(data + given, m_piece.constData() + m_taken, std::size_t(count));
            m_taken += count;
            given += zip_uint64_t(count);
        }
    } catch (const AppError &e) {
        // An AppError from the deflater becomes a read failure whose text stays available through
        // errorText().
        return fail(ZIP_ER_READ, e.text());
    }
    return zip_int64_t(given);
}

void DeflatedFileSource::reportProgress()
{
    if (!m_percent)
        return;
    const qint64 size = m_file.size();
    // The file's read position stands for progress: 30 MB read of 120 MB gives 25, while an empty
    // file or the end gives 100. A value is passed on only when it differs from the last one
    // shown.
    const int percent = m_ended || size <= 0 ? 100 : int(std::min<qint64>(100, m_file.pos() * 100 / size));
    if (percent != m_percentShown) {
        m_percentShown = percent;
        m_percent(percent);
    }
}

void DeflatedFileSource::stat(zip_stat_t &stat) const
{
    const QFileInfo info(m_file.fileName());
    stat.valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
    // The data is Deflate already: libzip neither compresses nor counts it again.
    stat.comp_method = ZIP_CM_DEFLATE;
    stat.mtime = time_t(info.lastModified().toSecsSinceEpoch());
    stat.size = zip_uint64_t(info.size());
    if (m_ended) {
        // What was read and compressed, whatever the file holds now.
        stat.size = m_size;
        stat.crc = m_crc;
        stat.valid |= ZIP_STAT_CRC;
    }
}

zip_int64_t DeflatedFileSource::fileAttributes(zip_file_attributes_t &attributes)
{
    // What libzip records for a file it reads itself (on Unix, the file's mode).
    zip_source_t *file = zip_source_file_create(QFile::encodeName(m_file.fileName()).constData(), 0, -1, &m_error);
    if (!file)
        return -1;
    const int result = zip_source_get_file_attributes(file, &attributes);
    if (result < 0)
        zip_error_set(&m_error, zip_error_code_zip(zip_source_error(file)),
                      zip_error_code_system(zip_source_error(file)));
    zip_source_free(file);
    return result < 0 ? -1 : zip_int64_t(sizeof attributes);
}

zip_int64_t DeflatedFileSource::fail(int zipError, const QString &text)
{
    zip_error_set(&m_error, zipError, 0);
    m_errorText = text;
    return -1;
}

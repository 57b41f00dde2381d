#pragma once

#include "db/ParallelDeflater.h"

#include <QFile>
#include <QString>

#include <functional>
#include <optional>

#include <zip.h>

// Hands libzip a file already deflated by ParallelDeflater, so that libzip only
// encrypts and writes it: the compression runs on every core while the
// encryption and its authentication code stay one sequential pass. The file's
// CRC and size reach the entry's headers when the last piece has been read;
// the entry keeps the file's modification time and attributes.
class DeflatedFileSource
{
public:
    // `percent` hears how much of the file is compressed; a true `stopped` ends
    // the reading with a failure (both optional).
    DeflatedFileSource(const QString &file, int level, std::function<void(int percent)> percent = {},
                       std::function<bool()> stopped = {});
    ~DeflatedFileSource();
    DeflatedFileSource(const DeflatedFileSource &) = delete;
    DeflatedFileSource &operator=(const DeflatedFileSource &) = delete;

    // A libzip source reading through this object, which must outlive it:
    // zip_close() or zip_discard() of `archive` ends it. Null on failure.
    zip_source_t *source(zip_t *archive);
    // Why reading or compressing failed, in the program's words; empty otherwise.
    QString errorText() const { return m_errorText; }

private:
    static zip_int64_t call(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t open();
    zip_int64_t read(char *data, zip_uint64_t length);
    // Tells `m_percent` how far the reading of the file has come, when it moved.
    void reportProgress();
    void stat(zip_stat_t &stat) const;
    zip_int64_t fileAttributes(zip_file_attributes_t &attributes);
    zip_int64_t fail(int zipError, const QString &text);

    QFile m_file;
    const int m_level;
    const std::function<void(int percent)> m_percent;
    const std::function<bool()> m_stopped;
    int m_percentShown = -1;
    std::optional<ParallelDeflater> m_deflater;
    QByteArray m_piece;
    qsizetype m_taken = 0;
    bool m_ended = false;
    quint64 m_size = 0;
    quint32 m_crc = 0;
    zip_error_t m_error;
    QString m_errorText;
};

#pragma once

#include <QIODevice>

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

// One entry of a zip archive as a sequential read-only device, inflated as it is
// read. The entry's declared size is never trusted: reading fails once more
// than `limit` bytes have come out, or more than MaxRatio times the entry's
// compressed size (past the first MiB), so a crafted workbook cannot make the
// reader hold or inflate without end.
class ZipEntryDevice : public QIODevice
{
public:
    static constexpr qint64 MaxRatio = 200;

    ZipEntryDevice(zip_t *archive, const QString &name, qint64 limit);
    ~ZipEntryDevice() override;

    // False when the archive has no such entry.
    bool exists() const { return m_exists; }
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    // Whether the entry went past a limit or could not be inflated; then
    // errorString() says which.
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(const QString &text);

    zip_file_t *m_file = nullptr;
    bool m_exists = false;
    bool m_failed = false;
    bool m_ended = false;
    qint64 m_limit;
    qint64 m_compressed = 0;
    qint64 m_produced = 0;
};

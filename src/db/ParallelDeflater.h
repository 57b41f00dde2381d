#pragma once

#include <QByteArray>
#include <QFuture>
#include <QThread>
#include <QThreadPool>

#include <deque>
#include <optional>

class QIODevice;

// Compresses what a device holds into one raw Deflate stream (RFC 1951) on
// several threads. The input is cut into blocks that are deflated side by side;
// each block starts with the 32 KiB before it as its dictionary, so the ratio
// stays that of a single stream, and each but the last ends on a byte boundary
// (a sync flush), so the pieces joined in order are one stream that any
// inflater reads. Memory stays bounded: at most two blocks a thread are in
// flight, read from the device only as the stream is taken. Any device will
// do, sequential ones too: the input ends where a read gives nothing.
class ParallelDeflater
{
public:
    static constexpr qsizetype BlockSize = 1 << 20;

    ParallelDeflater(QIODevice &input, int level, int threads = QThread::idealThreadCount());

    // The stream's next piece, in order; an empty array once all of it was given.
    // Throws AppError when the device cannot be read or zlib fails.
    QByteArray next();

    // The input bytes of the pieces given so far, and their CRC-32: the whole
    // input's once next() has returned the empty array.
    quint64 size() const { return m_size; }
    quint32 crc() const { return m_crc; }

private:
    struct Block {
        QByteArray data; // the compressed piece
        quint32 crc = 0; // of the input
        qsizetype size = 0;
        bool ok = false;
    };
    static Block deflateBlock(const QByteArray &input, const QByteArray &previous, int level, bool last);
    QByteArray readBlock();
    void readAhead();

    QIODevice &m_input;
    const int m_level;
    const std::size_t m_maxInFlight;
    QThreadPool m_pool; // before the blocks: it outlives them and waits for their work
    std::deque<QFuture<Block>> m_inFlight;
    QByteArray m_previous;                 // the last block given to a thread: the dictionary of the next
    std::optional<QByteArray> m_following; // read to learn whether the one before is the last
    bool m_inputEnded = false;
    quint64 m_size = 0;
    quint32 m_crc = 0;
};

/*
 * Cuts a device's contents into blocks, deflates them on a thread pool and hands the compressed
 * pieces back in input order as one raw Deflate stream. readAhead() reads blocks, keeping one read
 * ahead to learn which block is last, and starts a deflateBlock task for each with the block
 * before it as the dictionary. next() refills the queue, takes the oldest task, waits for it and
 * folds its CRC-32 and length into the running totals.
 */
#include "db/ParallelDeflater.h"

#include "core/AppError.h"

#include <QIODevice>
#include <QtConcurrent>

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace
{
// The farthest back a Deflate match reaches.
constexpr qsizetype Window = 32768;

const Bytef *bytes(const QByteArray &array)
{
    return reinterpret_cast<const Bytef *>(array.constData());
}
} // namespace

ParallelDeflater::ParallelDeflater(QIODevice &input, int level, int threads)
    : m_input(input), m_level(level), m_maxInFlight(2 * std::size_t(std::max(threads, 1))), m_crc(crc32(0, nullptr, 0))
{
    m_pool.setMaxThreadCount(std::max(threads, 1));
}

ParallelDeflater::Block ParallelDeflater::deflateBlock(const QByteArray &input, const QByteArray &previous, int level,
                                                       bool last)
{
    Block block;
    block.size = input.size();
    block.crc = crc32(crc32(0, nullptr, 0), bytes(input), uInt(input.size()));
    z_stream stream{};
    // Negative window bits make zlib write raw Deflate with no header or trailer, so the pieces
    // can be joined.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return block;
    // Matches may reach back into the block before, as in a stream made in one piece.
    const qsizetype dictionary = std::min(previous.size(), Window);
    if (dictionary > 0 &&
        deflateSetDictionary(&stream, bytes(previous) + previous.size() - dictionary, uInt(dictionary)) != Z_OK) {
        deflateEnd(&stream);
        return block;
    }
    stream.next_in = const_cast<Bytef *>(bytes(input));
    stream.avail_in = uInt(input.size());
    // A sync flush adds an empty stored block to what deflateBound counts.
    block.data.resize(qsizetype(deflateBound(&stream, uLong(input.size()))) + 16);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(block.data.data()) + stream.total_out;
        stream.avail_out = uInt(block.data.size() - qsizetype(stream.total_out));
        const int rc = deflate(&stream, flush);
        // A block that is not last is finished when deflate returns Z_OK with output room left,
        // because a full buffer may still hold back flush output; the last block is finished only
        // at Z_STREAM_END.
        if (last ? rc == Z_STREAM_END : rc == Z_OK && stream.avail_out > 0)
            break;
        // Any other return code, or Z_BUF_ERROR with room left, leaves ok false; a full buffer is
        // doubled and deflate carries on from total_out.
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || stream.avail_out > 0) {
            deflateEnd(&stream);
            return block;
        }
        block.data.resize(block.data.size() * 2);
    }
    block.data.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    block.ok = true;
    return block;
}

QByteArray ParallelDeflater::readBlock()
{
    QByteArray input(BlockSize, Qt::Uninitialized);
    const qint64 got = m_input.read(input.data(), BlockSize);
    if (got < 0)
        throw AppError(QStringLiteral("ошибка чтения (%1)").arg(m_input.errorString()));
    // A short read does not end the input; only an empty read does.
    input.truncate(got);
    return input;
}

void ParallelDeflater::readAhead()
{
    while (!m_inputEnded && m_inFlight.size() < m_maxInFlight) {
        const QByteArray input = m_following ? *std::exchange(m_following, std::nullopt) : readBlock();
        // Exactly one block is the last, the one that nothing follows: it ends the stream.
        m_following = input.isEmpty() ? QByteArray() : readBlock();
        // For an empty device the first block is empty and marked last, so the stream still gets
        // one final block.
        m_inputEnded = m_following->isEmpty();
        m_inFlight.push_back(QtConcurrent::run(&m_pool, deflateBlock, input, m_previous, m_level, m_inputEnded));
        m_previous = input;
    }
}

QByteArray ParallelDeflater::next()
{
    readAhead();
    if (m_inFlight.empty())
        return {};
    QFuture<Block> front = m_inFlight.front();
    m_inFlight.pop_front();
    // The freed place takes the next block while this piece is waited for and written.
    readAhead();
    const Block block = front.result();
    if (!block.ok)
        throw AppError(QStringLiteral("ошибка сжатия (zlib)"));
    // crc32_combine appends a block's CRC to the running one, given the block's length, so CRCs
    // computed on separate threads give the whole input's CRC.
    m_crc = quint32(crc32_combine(m_crc, block.crc, z_off_t(block.size)));
    m_size += quint64(block.size);
    return block.data;
}

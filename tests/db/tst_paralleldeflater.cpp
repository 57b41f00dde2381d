#include "core/AppError.h"
#include "db/ParallelDeflater.h"

#include "RawInflate.h"

#include <QtTest>

#include <zlib.h>

namespace
{
constexpr qsizetype Block = ParallelDeflater::BlockSize;

// Text-like bytes that compress about as a database does, with some noise.
QByteArray sample(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        bytes += "Молоко 2,5% ";
        bytes += QByteArray::number(random.bounded(100000));
        bytes += char(random.bounded(256));
    }
    bytes.truncate(size);
    return bytes;
}

QByteArray deflateAll(QIODevice &input, int threads, quint64 *size = nullptr, quint32 *crc = nullptr)
{
    ParallelDeflater deflater(input, 5, threads);
    QByteArray stream;
    for (QByteArray piece = deflater.next(); !piece.isEmpty(); piece = deflater.next())
        stream += piece;
    if (size)
        *size = deflater.size();
    if (crc)
        *crc = deflater.crc();
    return stream;
}

// The same input deflated by zlib in one piece.
qsizetype oneStreamSize(const QByteArray &input)
{
    z_stream z{};
    deflateInit2(&z, 5, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(input.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    z.avail_in = uInt(input.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    const qsizetype size = qsizetype(z.total_out);
    deflateEnd(&z);
    return size;
}

// A device that fails after giving `good` bytes, as a disk with a bad sector.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 good) : m_good(good) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_given >= m_good) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 count = std::min(maxSize, m_good - m_given);
        std::memset(data, 'x', size_t(count));
        m_given += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const qint64 m_good;
    qint64 m_given = 0;
};
} // namespace

class TestParallelDeflater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Whatever the size, the pieces form one stream that inflates to the input,
    // with its size and CRC.
    void oneStreamOfTheInput_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("threads");
        QTest::newRow("empty") << qsizetype(0) << 2;
        QTest::newRow("one byte") << qsizetype(1) << 2;
        QTest::newRow("one block less a byte") << Block - 1 << 2;
        QTest::newRow("one block") << Block << 2;
        QTest::newRow("one block and a byte") << Block + 1 << 2;
        QTest::newRow("blocks and a tail") << 5 * Block + 12345 << 2;
        QTest::newRow("blocks and a tail, more threads than cores") << 5 * Block + 12345 << 7;
        QTest::newRow("blocks and a tail, one thread") << 3 * Block + 77 << 1;
    }
    void oneStreamOfTheInput()
    {
        QFETCH(qsizetype, size);
        QFETCH(int, threads);
        QByteArray input = sample(size, 7);
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        quint64 deflatedSize = 0;
        quint32 crc = 0;
        const QByteArray stream = deflateAll(buffer, threads, &deflatedSize, &crc);
        QCOMPARE(inflateRaw(stream), input);
        QCOMPARE(deflatedSize, quint64(size));
        QCOMPARE(crc, quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(input.constData()),
                                    uInt(input.size()))));
    }

    // Each block starts with the one before it as its dictionary: a pattern
    // repeated across the block boundaries costs no more than in one stream.
    void blocksReachBackAcrossTheirBorders()
    {
        QByteArray chunk(20000, Qt::Uninitialized);
        QRandomGenerator random(11);
        for (char &c : chunk)
            c = char(random.bounded(256));
        QByteArray input = chunk.repeated(4 * Block / chunk.size());
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const qsizetype size = deflateAll(buffer, 2).size();
        // Without the dictionary every block would carry the 20,000 random bytes again.
        QVERIFY2(size < oneStreamSize(input) + 1000, qPrintable(QString::number(size)));
    }

    void readFailureIsReported()
    {
        FailingDevice input(3 * Block + 100);
        try {
            deflateAll(input, 2);
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("Input/output error")), qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestParallelDeflater)
#include "tst_paralleldeflater.moc"

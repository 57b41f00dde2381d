#include "goods/XlsSheetStream.h"

#include <QIODevice>
#include <QtEndian>

// The stream: a byte 1 and the sheet (its name, its row count, then each row's
// cell count and cells), or a byte 0 and the reason. Counts are 32-bit
// little-endian numbers, texts a byte count and UTF-8. Every count is checked
// against the bytes that remain, so a damaged stream cannot make the program
// allocate more than the stream holds.
namespace XlsSheetStream
{
namespace
{
void putCount(QByteArray &out, qsizetype n)
{
    const quint32 le = qToLittleEndian(quint32(n));
    out.append(reinterpret_cast<const char *>(&le), 4);
}

void putText(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    putCount(out, utf8.size());
    out += utf8;
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_bytes.size(); }
    char byte()
    {
        if (!need(1))
            return 0;
        return m_bytes.at(m_pos++);
    }
    // A count of items that take at least `itemSize` bytes each.
    qsizetype count(qsizetype itemSize)
    {
        if (!need(4))
            return 0;
        const quint32 n = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        if (!need(qint64(n) * itemSize))
            return 0;
        return qsizetype(n);
    }
    QString text()
    {
        const qsizetype n = count(1);
        const QString result = QString::fromUtf8(m_bytes.constData() + m_pos, n);
        m_pos += n;
        return result;
    }

private:
    bool need(qint64 n)
    {
        m_ok = m_ok && n <= m_bytes.size() - m_pos;
        return m_ok;
    }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};
} // namespace

void writeSheet(QIODevice &out, const WorkbookSheet &sheet)
{
    QByteArray bytes(1, '\1');
    putText(bytes, sheet.name);
    putCount(bytes, sheet.rows.size());
    for (const QStringList &row : sheet.rows) {
        putCount(bytes, row.size());
        for (const QString &cell : row)
            putText(bytes, cell);
    }
    out.write(bytes);
}

void writeError(QIODevice &out, const QString &error)
{
    QByteArray bytes(1, '\0');
    putText(bytes, error);
    out.write(bytes);
}

bool read(const QByteArray &bytes, WorkbookSheet &sheet, QString *error)
{
    Reader in(bytes);
    const char kind = in.byte();
    QString reason;
    WorkbookSheet read;
    if (kind == '\1') {
        read.name = in.text();
        const qsizetype rows = in.count(4);
        read.rows.reserve(rows);
        for (qsizetype r = 0; r < rows && in.ok(); ++r) {
            const qsizetype cells = in.count(4);
            QStringList row;
            row.reserve(cells);
            for (qsizetype c = 0; c < cells && in.ok(); ++c)
                row << in.text();
            read.rows << row;
        }
    } else {
        reason = in.text();
    }
    if (!in.ok() || !in.atEnd() || (kind != '\0' && kind != '\1')) {
        *error = QStringLiteral("программа чтения книги xls вернула неполный ответ");
        return false;
    }
    if (kind == '\0') {
        *error = reason;
        return false;
    }
    sheet = std::move(read);
    return true;
}
} // namespace XlsSheetStream

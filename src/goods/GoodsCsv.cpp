/*
 * Writes the goods grid to a semicolon-separated file and reads such files back as lines of
 * fields. Reading passes the bytes through FileText, which picks the code page from the first
 * chunk, and then through LineReader. LineReader is a character state machine that keeps its state
 * between pieces, so quotes and line ends may span chunk borders. decode works on bytes in memory
 * and read on a file; both go chunk by chunk and stop once the reader reports an error, after
 * which load puts the lines into the grid. The limits come from GoodsGrid::MaxRows, UsedColumns
 * and MaxFileSize.
 */
#include "goods/GoodsCsv.h"

#include "core/CsvText.h"
#include "core/OutputFile.h"
#include "core/ReadFailure.h"
#include "goods/GoodsGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace GoodsCsv {
namespace {

// Text is decoded a chunk at a time: one conversion of more than 512 MiB gives
// nothing at all, and the file need not be held whole.
constexpr qsizetype ChunkBytes = 1 << 20;

// Bytes to text in the code page the first bytes tell: UTF-8 or UTF-16 after
// their byte-order mark (which is dropped), Windows-1251 without one.
class FileText
{
public:
    QString decode(QByteArrayView chunk)
    {
        // Only the first chunk is checked. Without a byte-order mark there, the whole input is
        // read as Windows-1251. The decoder carries a character split across chunks over to the
        // next call.
        if (!m_decoder) {
            if (const auto bom = QStringConverter::encodingForData(chunk))
                m_decoder.emplace(*bom);
            else
                m_decoder.emplace("windows-1251");
        }
        return m_decoder->decode(chunk);
    }

private:
    std::optional<QStringDecoder> m_decoder;
};

} // namespace

void LineReader::feed(QStringView text)
{
    for (const QChar c : text) {
        if (!m_error.isEmpty())
            return; // past a limit: the rest is not read
        // This flag survives between calls, so a CR at the end of one piece and an LF at the start
        // of the next still make a single line end.
        if (m_afterCr) {
            m_afterCr = false;
            if (c == QLatin1Char('\n'))
                continue;
        }
        // Inside quotes every character, including ";" and line breaks, is field text; only a
        // quote leaves this state.
        if (m_state == State::Quoted) {
            if (c == QLatin1Char('"'))
                m_state = State::QuoteInQuoted;
            else
                m_field += c;
            continue;
        }
        if (m_state == State::QuoteInQuoted) {
            if (c == QLatin1Char('"')) {
                m_field += c; // a doubled quote stands for one
                m_state = State::Quoted;
                continue;
            }
            // Example: "ab"c gives abc, and "ab"; ends the field after ab.
            m_state = State::Plain; // what follows the closing quote is taken as it stands
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            endLine();
            m_afterCr = c == QLatin1Char('\r');
            continue;
        }
        // Any character other than a line break, even a lone ";", marks the line as started, so
        // finish() will end it.
        m_lineStarted = true;
        if (c == QLatin1Char(';')) {
            endField();
        } else if (c == QLatin1Char('"') && m_state == State::FieldStart) {
            m_state = State::Quoted;
        } else {
            m_field += c;
            m_state = State::Plain;
        }
    }
}

QList<QStringList> LineReader::finish()
{
    if (m_lineStarted && m_error.isEmpty())
        endLine();
    m_afterCr = false;
    QList<QStringList> lines;
    if (m_error.isEmpty()) {
        lines.reserve(m_lines.size());
        for (const Line &line : std::as_const(m_lines)) {
            // The row's size and each value's column come from UsedColumns, which saw every field
            // position that held a value, so empty columns are left out.
            QStringList fields(m_columns.gridColumnsBelow(line.fieldCount));
            for (const auto &[field, text] : line.values)
                fields[m_columns.gridColumn(field)] = text;
            lines.append(fields);
        }
    }
    // m_error is not cleared here, so error() still gives the reason after finish(), and both read
    // and decode rely on that.
    m_lines.clear();
    m_columns = {};
    return lines;
}

void LineReader::endField()
{
    // An empty field, quoted or not, stores nothing but still advances fieldCount, so the fields
    // after it keep their positions.
    if (!m_field.isEmpty()) {
        // A value on line index MaxRows lies past the grid's last row; once the error is set, all
        // further input is ignored.
        if (m_lines.size() == GoodsGrid::MaxRows) {
            m_error = QStringLiteral("в файле больше %1 строк").arg(GoodsGrid::MaxRows);
            return;
        }
        if (!m_columns.note(m_line.fieldCount)) {
            m_error = UsedColumns::tooMany();
            return;
        }
        m_line.values.append({m_line.fieldCount, std::exchange(m_field, {})});
    }
    ++m_line.fieldCount;
    m_state = State::FieldStart;
}

void LineReader::endLine()
{
    if (m_lineStarted)
        endField();
    if (!m_error.isEmpty())
        return;
    // Lines past the last row hold no value (endField saw to it): left out.
    if (m_lines.size() < GoodsGrid::MaxRows)
        m_lines.append(std::exchange(m_line, {}));
    m_line = {};
    m_lineStarted = false;
    m_state = State::FieldStart;
}

QByteArray encode(const GoodsGrid &grid)
{
    QString text;
    text.reserve(qsizetype(grid.rows()) * grid.columns() * 8);
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.columns(); ++c) {
            if (c > 0)
                text += QLatin1Char(';');
            CsvText::appendField(text, grid.cell(c, r));
        }
        text += QStringLiteral("\r\n");
    }
    return CsvText::fileBytes(text);
}

QList<QStringList> decode(const QByteArray &bytes, QString *error)
{
    FileText text;
    LineReader reader;
    // The loop stops after the chunk that made the reader report an error; the remaining bytes are
    // never decoded.
    for (qsizetype at = 0; at < bytes.size() && reader.error().isEmpty(); at += ChunkBytes)
        reader.feed(text.decode(QByteArrayView(bytes).sliced(at, std::min(ChunkBytes, bytes.size() - at))));
    QList<QStringList> lines = reader.finish();
    if (error)
        *error = reader.error();
    return lines;
}

void load(GoodsGrid &grid, const QList<QStringList> &lines)
{
    // An empty file still leaves one row. A file with short lines never narrows the grid; wide
    // lines only widen it.
    grid.setRows(std::max<int>(int(lines.size()), 1));
    int widest = 0;
    for (const QStringList &fields : lines)
        widest = std::max<int>(widest, int(fields.size()));
    if (widest > grid.columns())
        grid.setColumns(widest);
    for (int k = 0; k < lines.size(); ++k)
        grid.setRowTexts(k, lines[k]);
}

bool save(const GoodsGrid &grid, const QString &path, QString *error)
{
    OutputFile file(path);
    // Because of short-circuit evaluation, a failed open skips the write and the commit;
    // errorString reports whichever step failed.
    if (!file.open() || !file.write(encode(grid)) || !file.commit()) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool read(const QString &path, QList<QStringList> &lines, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
        return false;
    };
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return fail(openFailure(file));
    const qint64 expected = file.size();
    const QString tooLarge = QStringLiteral("файл больше %1 МБ").arg(MaxFileSize / (1024 * 1024));
    // A file whose reported size is above MaxFileSize is refused before any byte is read.
    if (expected > MaxFileSize)
        return fail(tooLarge);
    qint64 total = 0;
    FileText text;
    LineReader reader;
    while (reader.error().isEmpty()) {
        const QByteArray chunk = file.read(ChunkBytes);
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (total > MaxFileSize) // a device or a file still growing
            return fail(tooLarge);
        reader.feed(text.decode(chunk));
    }
    // The last line may end with the file: finish() reads it, limits and all.
    QList<QStringList> complete = reader.finish();
    if (!reader.error().isEmpty())
        return fail(reader.error());
    // A short read, for example 100 bytes out of a reported 200, fails even when the reader found
    // no error.
    if (file.error() != QFileDevice::NoError || total < expected)
        return fail(QStringLiteral("файл прочитан не полностью: %1 из %2 байт\n%3")
                        .arg(total)
                        .arg(expected)
                        .arg(file.errorString()));
    // lines is assigned only here, so on any failure the caller's list is left as it was.
    lines = std::move(complete);
    return true;
}

} // namespace GoodsCsv

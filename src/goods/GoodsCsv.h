#pragma once

#include "goods/UsedColumns.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class GoodsGrid;

// The goods file in CSV form: one line per grid row (titles included), fields
// separated by ";", CR LF after every line, Windows-1251 without a byte-order
// mark. Reading also takes UTF-8 and UTF-16 files that start with their mark.
// A field holding ";", a double quote or a line break is written in double
// quotes and read back whole, line breaks included.
namespace GoodsCsv {

QByteArray encode(const GoodsGrid &grid);
// The largest file read: far more than the largest grid a file may fill.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// The lines of a file, each split into its fields; an empty line has none.
// Past the grid's limits (see LineReader) it gives no lines and the reason in
// *error.
QList<QStringList> decode(const QByteArray &bytes, QString *error = nullptr);
// Puts the lines into the grid: the row count becomes the line count (at least
// 1), a line with more fields than columns widens the grid, and the fields go
// into their row from column 0 on with their edited marks cleared.
void load(GoodsGrid &grid, const QList<QStringList> &lines);

// Whole-file helpers; `error` gets the reason on failure. Saving replaces the
// file only once the new one is completely written; reading fails unless the
// whole file was read.
bool save(const GoodsGrid &grid, const QString &path, QString *error = nullptr);
bool read(const QString &path, QList<QStringList> &lines, QString *error = nullptr);

// Splits text into lines of fields as it arrives, in pieces of any size: the
// text of a file is fed chunk by chunk, never held whole. Only fields that
// hold a value are kept while reading; the columns are those of UsedColumns,
// so empty trailing fields and empty columns are left out. Values in more
// columns than the grid takes, or a value past its last row, stop the reading
// there with the reason in error(); empty lines past the last row are left out.
class LineReader
{
public:
    void feed(QStringView text);
    QString error() const { return m_error; }
    // Ends the last line (when the text did not end with a line break) and
    // hands over the lines read.
    QList<QStringList> finish();

private:
    enum class State { FieldStart, Plain, Quoted, QuoteInQuoted };
    struct Line {
        int fieldCount = 0;
        QList<std::pair<int, QString>> values; // (field, text) of the fields that hold one
    };
    void endField();
    void endLine();

    State m_state = State::FieldStart;
    bool m_lineStarted = false; // the line holds at least a separator or a character
    bool m_afterCr = false;     // an LF right after a CR belongs to the same line end
    QString m_field;
    Line m_line;
    QList<Line> m_lines;
    UsedColumns m_columns;
    QString m_error;
};

} // namespace GoodsCsv

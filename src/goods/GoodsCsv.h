#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class GoodsGrid;

// The goods file in CSV form: one line per grid row (titles included), fields
// separated by ";", CR LF after every line, Windows-1251 without a byte-order
// mark. Reading also takes UTF-8 and UTF-16 files that start with their mark.
namespace GoodsCsv {

QByteArray encode(const GoodsGrid &grid);
// The lines of a file, each split into its fields; an empty line has none.
QList<QStringList> decode(const QByteArray &bytes);
// Puts the lines into the grid: the row count becomes the line count (at least
// 1), a line with more fields than columns widens the grid, and the fields go
// into their row from column 0 on with their edited marks cleared.
void load(GoodsGrid &grid, const QList<QStringList> &lines);

// Whole-file helpers; `error` gets the reason on failure. Saving replaces the
// file only once the new one is completely written.
bool save(const GoodsGrid &grid, const QString &path, QString *error = nullptr);
bool read(const QString &path, QList<QStringList> &lines, QString *error = nullptr);

} // namespace GoodsCsv

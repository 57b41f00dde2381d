#pragma once

#include <QString>
#include <QStringList>

class JsonValue;

// The goods row on the wire: a register goods object (JSON) to the ten grid
// cells of a row and back.
namespace GoodsWire {

// The grid's column count for a firmware version text: 9 (no barcode column)
// for the "BEP:V.480" models, 10 otherwise.
int columnsFor(const QString &deviceVersion);
// The register's key of a grid column ("Price" for the price), and the column
// of a key (-1 for none).
QString keyOf(int column);
int columnOf(const QString &key);
// Whether the firmware takes the UKT ZED code as a key of its own; the others
// take it in front of the name ("code# name").
bool usesUktZedKey(const QString &deviceVersion);

struct MappedRow {
    QStringList cells;     // columns 0 to 9, as far as they were filled
    bool complete = false; // false: a required key was missing, cells stop there
};
// Maps one goods object of the register's table to the cells of a row. A value
// that comes out empty becomes a single blank so the row counts as filled; the
// barcode cell stays empty without "BarCode".
MappedRow rowFromJson(const JsonValue &object);
// The goods array of a /cgi/tbl/PLU answer; Undefined with the reason in
// *error when the answer is no JSON array or holds more goods than the grid.
JsonValue goodsArray(const QString &answer, QString *error);

// A cell of blanks only counts as empty for the write: a read stores a single
// blank for an empty value.
bool isBlank(const QString &cell);
// A cell's text as it goes out in a number's place: price and quantity with
// their first comma as a point, every other column unchanged.
QString numberText(int column, const QString &cell);
// Whether that text is a number the register can take: digits with an optional
// minus and decimal part, blanks around allowed.
bool isNumber(const QString &text);

// The name as sent: backslashes become slashes, quotes get a backslash, control
// characters (line breaks) are written as JSON unicode escapes.
QString escapeName(const QString &name);
// One goods object of a write request, built from a row's cells as they stand
// (numbers go out unquoted, exactly as typed, the first comma of price and
// quantity as a point). `barcodes`: the register's table knows "BarCode".
// A barcode cell that is blank or "0" sends no barcode; a UKT ZED cell of
// fewer than two characters besides blanks puts no code in front of the name.
QString goodsObject(const QStringList &cells, bool uktZedKey, bool barcodes);
// Whether a barcode cell goes out at all (to a register that knows barcodes).
bool sendsBarcode(const QString &cell);
// Whether a UKT ZED cell holds a code: two characters or more besides blanks.
bool holdsUktZed(const QString &cell);
// The UKT ZED cell as the write sends it: for the models with a key of their
// own a cell without a code goes out (and stays in the grid) as 0.
QString writtenUktZed(const QString &cell, bool uktZedKey);

} // namespace GoodsWire

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class GoodsGrid;

// The goods rows of the grid against the register's goods table, by code and
// field by field, as a write of the grid would change the register. Both sides
// are taken as the write sends them and a read gives them back (a price of
// 12,50 goes out as 12.50, a name "2203# Пиво" comes back as UKT ZED 2203 and
// "Пиво", a blank UKT ZED as the 0 of the models with a key of their own), and
// numbers compare by value, so a table just read, or saved to a goods file and
// loaded again, compares equal to the register.
namespace GoodsCompare
{

// How the register's model takes the goods.
struct Rules {
    bool uktZedKey = false; // the UKT ZED code in a key of its own, else in front of the name
    bool barcodes = false;  // the register's table knows barcodes
    int columns = 10;       // the grid's columns for the model (9: no barcode column)

    static Rules of(const QString &deviceVersion, bool barcodes);
};

// One field whose value the write would change: as the register holds it now
// and as it will hold it (grid column numbers; a blank value is empty).
struct FieldChange {
    int column = 0;
    QString registerValue;
    QString gridValue;
};

struct Difference {
    enum Kind { New, Changed, RegisterOnly };
    Kind kind = New;
    QString code;
    QString name; // the grid's name; the register's for a goods only on the register
    int row = 0;  // the grid row; 0 for a goods only on the register
    // Changed: the fields that differ. New: every field the write sends, with
    // an empty register value. RegisterOnly: none.
    QList<FieldChange> fields;
};

// A difference as a line of a list: the code, what differs ("новый", "только в
// РРО" or the changed field's title), then the register's side and the grid's
// (for a whole goods its name, on the side that has it).
struct Line {
    Difference::Kind kind = Difference::New;
    QString code;
    QString what;
    QString registerValue;
    QString gridValue;
    int row = 0; // the grid row; 0 for a goods only on the register
};

struct Result {
    // What the write makes of each grid row from row 1 to the last goods row.
    enum RowState { Skipped, New, Changed, Unchanged };
    QList<RowState> rowStates;
    // The new and changed goods in grid order, then the goods only on the
    // register in the table's order.
    QList<Difference> differences;
    int added = 0;
    int changed = 0;
    int unchanged = 0;
    int registerOnly = 0;

    RowState stateOf(int row) const { return rowStates.value(row - 1, Skipped); }
    // "новых: a, изменённых: b, без изменений: c, только в РРО: d"
    QString summary() const;
    // The differences line by line: one for a new goods and for a goods only on
    // the register, one per field of a changed goods.
    QList<Line> lines() const;
};

// Compares the goods rows of `grid` (up to the first empty code; a row without a
// name is skipped, as the write skips it) with the register's goods as a read
// maps them into rows. A goods is found by its code as written; a barcode the
// write leaves out (blank or 0) changes nothing on the register, and barcodes
// count only when the register knows them.
Result compare(const GoodsGrid &grid, const QList<QStringList> &registerRows, const Rules &rules);

// Whether two cell texts are the same number (12.5, 12.50 and 012.500), or,
// when either is no plain decimal number, the same text.
bool sameNumber(const QString &a, const QString &b);

} // namespace GoodsCompare

#pragma once

#include "goods/GoodsProgress.h"

#include <QString>

struct CommandContext;
struct RegisterTarget;
class Database;
class GoodsGrid;

// "Записать Коды" and "Записать изменения": write the grid's goods rows to the
// register in batches, and keep the write in the history.
namespace GoodsWrite {

// The batch size typed beside the button: a whole number of 1 or more, else 0.
int batchSize(const QString &text);

struct Request {
    QString batchText;        // the batch size as typed beside the button
    bool changedOnly = false; // only the goods new to the register or changed on it
    QString source;           // where the goods come from, for the history: a file's name, or "таблица"
};

// Runs the register check and, for a listed register (a target with its zn),
// refuses before anything is sent when another serial number answers at its
// address (answersAsListed). Reads the register's model, goods and barcode
// support, then sends the goods rows (all of them, or with `changedOnly` those
// that the comparison with the register's goods finds new or changed)
// `batchText` at a time: in each batch the codes the register does not hold yet
// by plain POST, then the ones it holds with the override " PATCH". Rows
// without a name are skipped and listed. Ends with the report of the last code
// written, the skipped rows (with `changedOnly` the count of unchanged goods)
// and the goods the register refused, shown and logged; returns that report
// (empty when the command stopped early: a refused batch size, a cell that is
// not a number, a link failure). The context's "Стоп" ends the write between
// batches or in the middle of one (that batch counts as not written); what was
// sent stays written and the report begins with how far the write got. A stop
// before the batches ends the command without a word. What was sent is kept in
// `history` (WriteHistoryRepository), also when the write stopped or failed
// part way. `complete`, when given, tells whether every row went and the
// register refused none.
QString run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const Request &request,
            const GoodsProgress &progress, Database &history, bool *complete = nullptr);

// A cell that would not go out as a number: grid numbers and its text.
struct BadCell {
    int column = -1;
    int row = 0;
    QString text;
    bool found() const { return column >= 0; }
};
// The first cell, row by row, of the rows that will be sent (up to the first
// empty code, rows with a blank name skipped) and of the given columns, that
// does not hold a number as it would go out. A blank or "0" barcode and a UKT
// ZED cell without a code are not sent as numbers and are not checked.
BadCell firstNonNumber(const GoodsGrid &grid, const QList<int> &columns);
// `Строка 22, «цена»: "1,234,5" — не число`
QString nonNumberText(const BadCell &cell);
// The columns that always go out as numbers (the UKT ZED code does too for
// the models that take it as a key of its own).
const QList<int> &numberColumns();
// Shows the first cell of `columns` that is not a number (and points at it):
// false then, and nothing may be sent.
bool refuseNonNumbers(CommandContext &context, const GoodsGrid &grid, const GoodsProgress &progress,
                      const QList<int> &columns);

} // namespace GoodsWrite

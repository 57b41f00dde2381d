#pragma once

#include "goods/GoodsProgress.h"

#include <QSet>
#include <QString>

struct CommandContext;
struct RegisterTarget;
class GoodsGrid;

// "Записать Коды": writes the grid's goods rows to the register in batches.
namespace GoodsWrite {

// The batch size typed beside the button: a whole number of 1 or more, else 0.
int batchSize(const QString &text);

// Runs the register check and, for a listed register (a target with its zn),
// refuses before anything is sent when another serial number answers at its
// address (answersAsListed). Then sends the goods rows `batchText` at a time: in
// each batch the codes the register does not hold yet by plain POST, then the
// ones it holds with the override " PATCH". Rows without a name are skipped and
// listed. Ends with the report of the last code written, the skipped rows and
// the goods the register refused, shown and logged; returns that report (empty
// when the command stopped early: a refused batch size, a cell that is not a
// number, a link failure). The user may stop between batches: what was sent
// stays written and the report begins with how far the write got.
QString run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const QString &batchText,
            const GoodsProgress &progress);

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

// Whether `code` counts as already on the register: the code list holds every
// code of the register in double quotes, and the quoted code is looked up in it
// as a regular expression (so a point in a typed code stands for any character).
class CodeList {
public:
    void add(const QString &code);
    bool contains(const QString &code) const;
    const QString &text() const { return m_text; }

private:
    QString m_text = QStringLiteral("\"");
    QSet<QString> m_plain;         // the listed codes, for the quick exact look-up
    bool m_quotedCodes = false;    // some listed code holds a quote itself
};

} // namespace GoodsWrite

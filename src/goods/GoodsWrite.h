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

// Runs the register check, then sends the goods rows `batchText` at a time: in
// each batch the codes the register does not hold yet by plain POST, then the
// ones it holds with the override " PATCH". Rows without a name are skipped and
// listed. Ends with the report of the last code written, the skipped rows and
// the goods the register refused, shown and logged; returns that report (empty
// when the command stopped early: a refused batch size, a link failure).
QString run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const QString &batchText,
            const GoodsProgress &progress);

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

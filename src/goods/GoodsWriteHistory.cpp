/*
 * Turns the rows sent in a goods write into history lines and stores them. linesOf indexes the
 * pre-write comparison's differences by grid row, then walks the sent rows in their order: a new
 * or changed goods gives one line per changed field, an unchanged one gives one line. record hands
 * the entry and its lines to the repository and turns a storage error into a log line and a
 * message. fieldTitle maps a line's stored field key back to its grid column title.
 */
#include "goods/GoodsWriteHistory.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/CommandContext.h"
#include "core/UserPrompts.h"
#include "goods/GoodsCompare.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsWire.h"

namespace GoodsWriteHistory
{

QString fieldTitle(const WriteHistoryLine &line)
{
    // The stored key goes back through GoodsWire to a grid column, and that column's title is
    // looked up.
    return GoodsGrid::titles().value(GoodsWire::columnOf(line.field));
}

QList<WriteHistoryLine> linesOf(const GoodsGrid &grid, const GoodsCompare::Result &comparison,
                                const QList<int> &sentRows, const QHash<QString, QString> &refused)
{
    // Only differences at rows above 0 are indexed, and a later difference at the same row
    // replaces an earlier one. The pointers stay valid because they point into comparison, which
    // outlives this call.
    QHash<int, const GoodsCompare::Difference *> byRow;
    for (const GoodsCompare::Difference &d : comparison.differences)
        if (d.row > 0)
            byRow.insert(d.row, &d);
    QList<WriteHistoryLine> lines;
    for (int row : sentRows) {
        WriteHistoryLine line;
        line.code = grid.cell(GoodsGrid::Code, row);
        line.name = grid.cell(GoodsGrid::Name, row);
        // A code the register did not refuse gives an empty text.
        line.refused = refused.value(line.code);
        const GoodsCompare::Difference *difference = byRow.value(row);
        // A sent row with no difference gets one line, with its field and values left empty.
        if (!difference) {
            line.state = unchangedState();
            lines.append(line);
            continue;
        }
        line.state = difference->kind == GoodsCompare::Difference::New ? newState() : changedState();
        // The same line object is reused for each field, so code, name, state and refusal repeat
        // on every field line. A new or changed goods with no fields adds no line.
        for (const GoodsCompare::FieldChange &field : difference->fields) {
            line.field = GoodsWire::keyOf(field.column);
            line.oldValue = field.registerValue;
            line.newValue = field.gridValue;
            lines.append(line);
        }
    }
    return lines;
}

bool record(CommandContext &context, Database &database, const WriteHistoryEntry &entry,
            const QList<WriteHistoryLine> &lines)
{
    // On failure both the log and the user get the error's text. A false result does not undo what
    // was already sent.
    try {
        WriteHistoryRepository(database).add(entry, lines);
        return true;
    } catch (const AppError &e) {
        context.log.append(QStringLiteral("История записи не сохранена: ") + e.text());
        context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("История записи не сохранена\n") + e.text());
        return false;
    }
}

} // namespace GoodsWriteHistory

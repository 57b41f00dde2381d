#pragma once

#include "db/repositories/WriteHistoryRepository.h"

#include <QHash>
#include <QList>
#include <QString>

struct CommandContext;
class Database;
class GoodsGrid;
namespace GoodsCompare
{
struct Result;
}

// What the history keeps of a goods write: every goods sent, with the fields it
// changed on the register and their values before and after.
namespace GoodsWriteHistory
{

// How the history names a goods sent.
inline QString newState()
{
    return QStringLiteral("новый");
}
inline QString changedState()
{
    return QStringLiteral("изменён");
}
inline QString unchangedState()
{
    return QStringLiteral("без изменений");
}

// The grid column title of a line's field ("цена" for "Price").
QString fieldTitle(const WriteHistoryLine &line);

// The lines of the goods in `sentRows` (grid rows, in the order sent) by the
// comparison made before the write: a line per field of a new or changed goods,
// one line for a goods the register already held as sent. `refused`: the
// field the register refused a goods for, by code.
QList<WriteHistoryLine> linesOf(const GoodsGrid &grid, const GoodsCompare::Result &comparison,
                                const QList<int> &sentRows, const QHash<QString, QString> &refused);

// Stores the write. When the database does not take it, says so ("История
// записи не сохранена") and returns false; what was sent stays sent.
bool record(CommandContext &context, Database &database, const WriteHistoryEntry &entry,
            const QList<WriteHistoryLine> &lines);

} // namespace GoodsWriteHistory

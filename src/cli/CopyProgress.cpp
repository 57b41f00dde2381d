#include "cli/CopyProgress.h"

#include "core/ActivityLog.h"

namespace
{
// A large table says how far it got about once in this many milliseconds.
constexpr qint64 LineEveryMs = 2000;
} // namespace

DatabaseCopy::Progress CopyProgress::callback()
{
    m_sinceLine.start();
    return [this](const QString &table, qint64 copied, qint64 rows) {
        if (copied == 0 || copied == rows || m_sinceLine.elapsed() < LineEveryMs)
            return;
        m_sinceLine.restart();
        m_log.append(QStringLiteral("%1: %2 из %3").arg(table).arg(copied).arg(rows));
    };
}

void CopyProgress::printCounts(const QList<DatabaseCopy::Copied> &copied) const
{
    for (const DatabaseCopy::Copied &table : copied)
        m_log.append(QStringLiteral("%1\t%2").arg(table.table).arg(table.rows));
}

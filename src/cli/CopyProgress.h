#pragma once

#include "db/DatabaseCopy.h"

#include <QElapsedTimer>

class ActivityLog;

// What orneta-cli prints while tables are copied (db copy, restore into a
// server): a line "table: n из M" now and then for a large table, and at the
// end each table with its rows ("tb_z<TAB>120").
class CopyProgress
{
public:
    explicit CopyProgress(ActivityLog &log) : m_log(log) {}

    DatabaseCopy::Progress callback();
    void printCounts(const QList<DatabaseCopy::Copied> &copied) const;

private:
    ActivityLog &m_log;
    QElapsedTimer m_sinceLine;
};

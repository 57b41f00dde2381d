#pragma once

#include <QDate>
#include <QString>

// Removes the database archives of days long past. Only what the backup makes
// is touched: in <startDir>/Arch, the day folders named DD-MM-YY (not links),
// and in them the archives named "hh mm ss.zip". Anything else in such a folder
// stays, and the folder with it; a folder goes only when nothing is left in it.
namespace ArchiveRetention
{
// Removes the archives of the days more than `keepDays` days before `today`:
// with 7 on 15-12-26, those of 07-12-26 and earlier go, those of 08-12-26 stay.
// Best effort: what cannot be removed is left for the next run.
void removeOlderThan(const QString &startDir, const QDate &today, int keepDays);
} // namespace ArchiveRetention

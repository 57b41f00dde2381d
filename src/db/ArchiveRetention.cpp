#include "db/ArchiveRetention.h"

#include "db/DatabaseBackup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace
{
// The day of a folder named as the backup names them (DD-MM-YY, the years of
// this century); an invalid date for any other name.
QDate dayOfFolder(const QString &name)
{
    static const QRegularExpression dayName(QStringLiteral("^([0-9]{2})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch match = dayName.match(name);
    if (!match.hasMatch())
        return {};
    return QDate(2000 + match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}
} // namespace

namespace ArchiveRetention
{

void removeOlderThan(const QString &startDir, const QDate &today, int keepDays)
{
    static const QRegularExpression archiveName(QStringLiteral("^[0-9]{2} [0-9]{2} [0-9]{2}\\.zip$"));
    const QDate oldestKept = today.addDays(-keepDays);
    const QDir root(DatabaseBackup::archiveRoot(startDir));
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QDate day = dayOfFolder(name);
        if (!day.isValid() || day >= oldestKept)
            continue;
        QDir folder(root.filePath(name));
        for (const QString &file : folder.entryList(QDir::Files | QDir::NoSymLinks))
            if (archiveName.match(file).hasMatch())
                QFile::remove(folder.filePath(file));
        root.rmdir(name); // only when nothing else is left in it
    }
}

} // namespace ArchiveRetention

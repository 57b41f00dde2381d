/*
 * Gives the default database path and marks the database, its kept copy and their SQLite companion
 * files as files the program's output may not replace.
 */
#include "db/DatabaseFile.h"

#include "core/OutputFile.h"
#include "db/DatabaseRestore.h"

#include <QCoreApplication>
#include <QDir>

namespace DatabaseFile {

QString defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bazes/bazess.accdb"));
}

void protect(const QString &databaseFile)
{
    // The empty suffix protects each file itself, so eight paths in all.
    for (const QString &file : {databaseFile, DatabaseRestore::keptFile(databaseFile)})
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            OutputFile::protect(file + QLatin1String(suffix));
}

} // namespace DatabaseFile

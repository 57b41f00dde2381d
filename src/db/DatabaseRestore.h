#pragma once

#include <QString>
#include <QStringList>

// Puts the database of an archive written by DatabaseBackup in place of the
// current file. The replaced file is kept as bazess_2.accdb beside it; an older
// bazess_2.accdb is first renamed to a free name, so no copy is ever lost.
// Every entry is extracted and checked before anything is moved: a wrong
// password, a damaged archive or one without the database leaves the folder as
// it was and throws AppError with the reason.
class DatabaseRestore
{
public:
    struct Result {
        QString keptFile;      // where the replaced database went; empty when there was none
        QString olderKeptFile; // where an older bazess_2.accdb went; empty when there was none
        QStringList extracted; // the files written, the database first
    };

    static Result restore(const QString &archiveFile, const QString &databaseFile, const QString &password);

    // bazess_2.accdb beside the database.
    static QString keptFile(const QString &databaseFile);
};

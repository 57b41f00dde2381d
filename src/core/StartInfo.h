#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

// What a run resolves once at its start and hands on to whoever needs it: the
// moment it started, the folder it was started from (the archives go under it
// and a restart returns to it), the report templates' folder under it and the
// database file in use (beside the program, wherever it was started from).
struct StartInfo {
    QDateTime started;
    QString startFolder;
    QString templateFolder;
    QString databaseFile;

    // A run started now from `startFolder`.
    static StartInfo at(const QString &startFolder, const QString &databaseFile)
    {
        return {QDateTime::currentDateTime(), startFolder, QDir(startFolder).filePath(QStringLiteral("Report")),
                databaseFile};
    }
};

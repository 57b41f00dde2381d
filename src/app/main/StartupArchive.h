#pragma once

#include "core/CommandContext.h"
#include "core/Worker.h"
#include "db/DatabaseBackup.h"

#include <QObject>
#include <QString>

// The archive of the start, written on a worker while the window is in use:
// its progress as "Архивирование базы: n %", a failure in a message box as the
// start shows it. When the program ends before the archive is written, the
// write stops and leaves no archive under its name.
class StartupArchive : public QObject
{
    Q_OBJECT
public:
    explicit StartupArchive(CommandContext context, QObject *parent = nullptr);

    void start(const DatabaseBackup::StartPlan &plan);
    bool isRunning() const { return m_worker.isRunning(); }

    static QString progressText(int percent);

Q_SIGNALS:
    void progressChanged(const QString &text);
    // `archive` is the written file, empty when none was written.
    void finished(const QString &archive);

private:
    QString m_written;
    Worker m_worker;
};

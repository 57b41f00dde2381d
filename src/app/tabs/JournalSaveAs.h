#pragma once

#include "core/CommandContext.h"

#include <QObject>

class QAction;
class QProgressDialog;
class QWidget;
class Worker;
class Database;
class RegisterSelection;

// "Сохранить как…" of the journal tab's grids: the active register's stored
// journal, written by the journal export (a workbook of three sheets, or three
// CSV files) on a worker with a connection of its own. Past a second
// it shows "n из M" and can be stopped; the result is one message.
class JournalSaveAs : public QObject
{
    Q_OBJECT
public:
    // The worker opens a connection of its own to the file of `database`.
    JournalSaveAs(QWidget *window, CommandContext context, RegisterSelection &registers, Database &database);
    ~JournalSaveAs() override;

    QAction *action() const { return m_action; }
    bool isRunning() const;
    // Asks for the file and starts writing it; returns at once.
    void saveAs();

Q_SIGNALS:
    void runningChanged(bool running);

private:
    void finish();

    QWidget *m_window;
    CommandContext m_context;
    RegisterSelection &m_registers;
    Database &m_database;
    QAction *m_action;
    QProgressDialog *m_progress = nullptr;
    Worker *m_worker;
    // How the last export ended: written by the worker, read once it has finished.
    struct Outcome {
        bool written = false;
        bool stopped = false;
        QString error;
    } m_outcome;
};

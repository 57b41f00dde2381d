#pragma once

#include "core/CommandContext.h"
#include "journal/JournalUpdate.h"

#include <QDialog>
#include <atomic>

class QLabel;
class QPushButton;
class QTableWidget;
class Worker;

// The journal download of every listed register ("Обновить все"), a few at a
// time on a worker, with a line per register: waiting, the Z
// report being read ("Z-отчёт n из M"), done with what was stored, stopped, or
// the error; under them a summary that names every register that failed. One
// "Стоп" ends them all (the user's stop is no failure); "Закрыть" closes the
// list once they have ended.
class UpdateAllDialog : public QDialog
{
    Q_OBJECT
public:
    UpdateAllDialog(CommandContext context, QWidget *parent);
    ~UpdateAllDialog() override;

    // Starts the downloads and returns at once; finished() follows their end.
    void start(const DatabaseLocation &database, const QList<RegisterTarget> &targets, int jobs);
    bool isRunning() const;
    void stop();
    // The status text of register `row`, as the list shows it.
    QString status(int row) const;

    // How many downloads run at once.
    static constexpr int Jobs = 4;

Q_SIGNALS:
    // `failed` of `total` registers failed, each named with its error on a
    // line of `failures` ("AB1: ..."); `stopped`: the user stopped some.
    void finished(int failed, int total, const QString &failures, bool stopped);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setStatus(int row, const QString &text);
    void ended(const QList<JournalUpdate::Result> &results);

    QTableWidget *m_list;
    QLabel *m_summary;
    QPushButton *m_stopButton;
    QPushButton *m_closeButton;
    Worker *m_worker;
    std::atomic_bool m_stop{false};
    QList<JournalUpdate::Result> m_results; // written by the worker, read once it has finished
};

#pragma once

#include "core/CommandContext.h"
#include "core/Worker.h"
#include "journal/JournalUpdate.h"
#include "register/RegisterCheck.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>

// "Обновить" for whoever shows the journal (the journal tab, the command
// line): the register's journal update (JournalUpdate) on a worker, with its
// progress, what it stored and how it ended told through signals, and its
// outcome shown in the program's messages. One job at a time: "Обновить" is
// refused while one runs, and a register that another download (another job,
// "Обновить все", a command-line run) is reading is left to it with the
// message "РРО … уже загружается". The register is the one handed to the
// start, whatever is chosen meanwhile.
class Database;

class JournalJob : public QObject {
    Q_OBJECT
public:
    JournalJob(CommandContext context, const Database &database, QObject *parent = nullptr);
    ~JournalJob() override;

    // The text of "С отчёта №" (Edit1), read by the reader.
    QString startingNumber = QStringLiteral("1");
    // The caption of "Обновить".
    QString updateCaption() const { return m_caption; }
    bool isRunning() const { return m_worker.isRunning(); }

    // "Обновить": starts the job for `target`; it runs on once this returns.
    void readNewZReports(const RegisterTarget &target);
    // "Стоп": the download ends within a second, also in the middle of a
    // transfer; what is stored stays.
    void requestStop();
    // Runs the job and waits for its end in a local event loop (command line,
    // tests); a database failure at the start is thrown (AppError).
    void runAndWait(const RegisterTarget &target);

    // How the last job ended, for the command line.
    JournalUpdate::Outcome outcome() const { return m_result.outcome; }
    const JournalUpdate::Result &result() const { return m_result; }

    // The progress text: "Z-отчёт n из M, документов: D".
    static QString progressText(qint64 n, qint64 m, qint64 documents);

Q_SIGNALS:
    void updateCaptionChanged(const QString &caption);
    void runningChanged(bool running);
    // Z report n of the M to read is being read; `documents` stored so far.
    void progressChanged(qint64 n, qint64 m, qint64 documents);
    void finished();
    // A register check begins; it has read the register's state (the top panel).
    void checkStarted();
    void stateRead(const RegisterState &state);
    // The register was checked: the register list may have changed.
    void registerChecked();
    // The download of the register's journal begins.
    void downloadStarted();
    // Z reports were stored; documents were stored (about once a second, and at the end).
    void zReportsStored();
    void documentsStored();
    // Every new Z report of the register is stored (before "завершено" is shown).
    void downloadCompleted();

private:
    JournalUpdate::Listener listener();
    void ended();
    void setCaption(const QString &caption);

    CommandContext m_context;
    const Database &m_database; // its file, as open when a job starts
    QString m_caption = QStringLiteral("Обновить");
    QMutex m_writer;
    std::unique_ptr<JournalUpdate> m_update; // while the worker runs it
    JournalUpdate::Result m_result;
    qint64 m_reading = 0, m_toRead = 0, m_documents = 0;
    bool m_waiting = false; // in runAndWait
    Worker m_worker;        // last: its end waits for the update, which uses the members above
};

#pragma once

#include "core/CommandContext.h"
#include "core/Worker.h"
#include "journal/JournalDownload.h"
#include "register/RegisterCheck.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

class Database;
class JournalBatch;
class JournalRepository;
class QThread;
class RegisterDownloadLock;

// The download job of "Обновить": the register check twice on a worker and the
// serial test, then the download on a thread of its own (JournalDownload),
// while the UI thread stores what it reads, each Z report whole, and shows the
// progress. One job at a time: "Обновить" is refused while one runs, and a
// register that another download (another job, "Обновить все", a command-line
// run) is reading is left to it with the message "РРО … уже загружается". The
// register is the one handed to the start, whatever is chosen meanwhile. The
// job tells what it stored through signals, for whoever shows the journal.
class JournalJob : public QObject {
    Q_OBJECT
public:
    JournalJob(CommandContext context, Database &database, QObject *parent = nullptr);
    ~JournalJob() override;

    // The text of "С отчёта №" (Edit1), read by the reader.
    QString startingNumber = QStringLiteral("1");
    // The caption of "Обновить".
    QString updateCaption() const { return m_caption; }
    bool isRunning() const { return m_running; }

    // "Обновить": starts the job for `target` and returns once the download is under way.
    void readNewZReports(const RegisterTarget &target);
    // "Стоп": the download ends within a second, also in the middle of a
    // transfer; what is stored stays.
    void requestStop();
    // Runs the job and waits for its end in a local event loop (command line,
    // tests); a database failure at the start is thrown (AppError).
    void runAndWait(const RegisterTarget &target);

    // How the last job ended, for the command line.
    enum Outcome { NotRun, SerialMismatch, NoData, LinkFailed, Failed, Completed, Stopped, EmptyAnswer, Busy };
    Outcome outcome() const { return m_outcome; }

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
    // The register was checked twice: the register list may have changed.
    void registerChecked();
    // The download of the register's journal begins.
    void downloadStarted();
    // Z reports were stored; documents were stored (about once a second, and at the end).
    void zReportsStored();
    void documentsStored();
    // Every new Z report of the register is stored (before "завершено" is shown).
    void downloadCompleted();

private:
    void checksEnded();
    // After the checks, with the serial number they found last.
    void startDownload(const RegisterTarget &target, const QString &serial);
    void storeZReports(const QList<FiscalDay> &days);
    void storeJournal(const ZJournal &journal);
    // Stores the journals read since the last time (see JournalBatch).
    void storePending();
    void downloadFinished(int outcome, const QList<QPair<QString, QString>> &messages, const QString &failure);
    void storingFailed(const QString &text);
    void setCaption(const QString &caption);
    void finish(Outcome outcome);

    CommandContext m_context;
    Database &m_database;
    QString m_caption = QStringLiteral("Обновить");
    bool m_running = false;
    Outcome m_outcome = NotRun;

    // The checks before the download.
    Worker m_checks;
    RegisterTarget m_target;
    std::optional<QString> m_checkedSerial; // the checks' last serial number, once both ran
    Outcome m_checksFailure = Failed;       // how checks that found no serial ended
    std::atomic_bool m_stop{false};
    bool m_waiting = false; // in runAndWait
    QString m_startFailure;
    // The running download, its thread, the register's download lock and what
    // the job has stored.
    std::unique_ptr<JournalDownload> m_download;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<JournalRepository> m_repository;
    std::unique_ptr<JournalBatch> m_batch;
    std::unique_ptr<RegisterDownloadLock> m_lock;
    QString m_zn;
    QString m_storingFailure;
    qint64 m_toRead = 0, m_reading = 0, m_zStored = 0, m_documents = 0;
    QTimer m_storeTimer; // a journal read stays unstored a second at most
};

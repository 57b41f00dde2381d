#pragma once

#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/RecordingPrompts.h"
#include "journal/EjournAnswer.h"
#include "journal/FiscalDay.h"
#include "register/RegisterTarget.h"

#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <atomic>

class RegisterClient;

// The network half of the download job, on a thread of its own: the fiscal
// days from the highest stored Z report, then the journal of every Z report not
// yet read, one request each. It stores nothing: what it reads goes out through
// signals, queued to the thread that stores it, and it runs a bounded number
// of documents ahead of that thread. A raised stop flag aborts even the
// transfer in flight. Its log lines and messages are those of the window's
// job, sent along in the order they arise.
class JournalDownload : public QObject {
    Q_OBJECT
public:
    // What the job knows when it starts, taken on the UI thread.
    struct Plan {
        RegisterTarget target;      // fixed for the whole job
        qint64 highestStoredZ = 0;  // the z of the last row of qry_z
        qint64 lastReadZ = 0;       // the highest z among the register's documents
        qint64 lastStoredDocument = 0;
        QString startingNumber;     // the text of "С отчёта №"
    };
    enum Outcome { NoData, LinkFailed, Failed, Completed, Stopped, EmptyAnswer };

    JournalDownload(const Plan &plan, const std::atomic_bool &stop);
    ~JournalDownload() override;

    // The work, on the download's thread; ends with finished().
    void run();
    // The storing thread has taken a journal that zJournalRead() gave.
    void journalTaken(const ZJournal &journal) { m_ahead.release(placesAhead(journal)); }
    // After the stop flag is raised: aborts the transfer in flight at once
    // (from any thread).
    void abortTransfer();

Q_SIGNALS:
    void logLines(const QStringList &lines);
    void zReportsRead(const QList<FiscalDay> &days);
    // The number of Z reports whose journal is to be read (M).
    void readingStarted(qint64 count);
    // The journal of Z report `z` is asked for: the n-th of M.
    void zReportRequested(qint64 z, qint64 n);
    void zJournalRead(const ZJournal &journal);
    // `messages` are the messages to show, as "caption" and "text" pairs; `failure`
    // says why a Failed download ended.
    void finished(int outcome, const QList<QPair<QString, QString>> &messages, const QString &failure);

private:
    // The places a journal takes among the documents read ahead.
    static int placesAhead(const ZJournal &journal);
    Outcome download();
    Outcome readJournals();
    // GET of `path` on a fresh client into *answer, after the address lines and
    // `requestLine`. False when stopped, or when it failed: the failure is then
    // reported, with the log line "Нет связи с РРО" when `logFailure`.
    bool get(const QString &path, const QString &requestLine, QString *answer, bool logFailure);
    bool stopRequested() const { return m_stop.load(); }
    void flushLog();

    const Plan m_plan;
    const std::atomic_bool &m_stop;
    ActivityLog m_log;
    RecordingPrompts m_prompts;
    CommandContext m_context{m_log, m_prompts};
    QStringList m_pendingLines;
    QSemaphore m_ahead;
    QMutex m_clientMutex;
    RegisterClient *m_client = nullptr; // the client of the request in flight
};

#pragma once

#include "core/CommandContext.h"
#include "db/DatabaseLocation.h"
#include "register/RegisterCheck.h"
#include "register/RegisterTarget.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>

class JournalDownload;

// One register's journal brought up to date, the one way the program does it
// (the window's "Обновить", "Обновить все", the command line): the register
// check and the serial test, then the download (JournalDownload) on a thread
// of its own while the calling thread stores what it reads, each Z report
// whole, about once a second (JournalBatch), through a database connection of
// its own. The downloads of one program take turns at writing (`writer`); the
// database's busy time-out covers anyone else. A register that another
// download (a thread or a process) is reading is left to it: the outcome is
// then `Busy`, no failure. It shows nothing itself: the check's and the
// download's messages go to the context's prompts, and the caller words the
// outcome.
class JournalUpdate
{
public:
    enum Outcome {
        Completed,
        NoData,         // nothing new on the register
        LinkFailed,     // the register could not be reached (the prompts were told)
        SerialMismatch, // another register, or none, answers at the address
        Busy,           // another download has the register
        Stopped,
        EmptyAnswer, // the register sent an empty journal answer
        Failed,      // the download failed: `error` says why, when known (else the prompts were told)
        NotStored,   // storing failed: `error` says why
        NotStarted,  // the database or the register's lock could not be had: `error`
    };
    struct Result {
        Outcome outcome = Failed;
        bool failed = false;
        bool busy = false; // another download has the register
        QString error;     // in the program's words, what to show; for `busy` too
        qint64 zReports = 0, documents = 0, lines = 0;
        qint64 toRead = 0, journalsRead = 0; // Z reports whose journal was to be read, and read
        bool downloadStarted = false;        // the checks passed and the download began
        double seconds = 0;
    };
    struct Options {
        int checks = 1; // the window checks the register twice, as "проверить РРО" does
        QString startingNumber = QStringLiteral("1"); // "С отчёта №"
    };
    // Who follows the update as it goes; each call comes from the thread of run().
    struct Listener {
        CheckListener check;
        std::function<void()> checked;         // the checks ended: the register list may have changed
        std::function<void()> downloadStarted; // the checks passed
        std::function<void(qint64 z, qint64 n, qint64 m)> reading; // Z report z, the n-th of m to read
        std::function<void()> zReportsStored;
        std::function<void(qint64 documents)> documentsStored; // documents stored so far
    };

    JournalUpdate(const DatabaseLocation &database, const RegisterTarget &target, QMutex &writer,
                  const Options &options)
        : m_database(database), m_target(target), m_writer(writer), m_options(options)
    {
    }

    // Log lines and messages go to `context`, whose cancel token (when it has
    // one) also ends the checks' requests.
    Result run(CommandContext &context, const Listener &listener = {});
    // "Стоп", from any thread: the update ends soon, the transfer in flight at
    // once; what is stored stays.
    void stop();

private:
    void download(CommandContext &context, const Listener &listener, Result &result);

    const DatabaseLocation m_database;
    const RegisterTarget m_target;
    QMutex &m_writer;
    const Options m_options;
    std::atomic_bool m_stopped{false}; // by stop(), or by a failure to store
    QMutex m_downloadMutex;
    JournalDownload *m_download = nullptr; // while run() downloads
};

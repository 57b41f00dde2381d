/*
 * Runs one register's update. run checks the register and its serial; download then takes the
 * register lock, opens its own connection and runs JournalDownload on a separate thread while this
 * thread's event loop stores what arrives. Z reports are stored as they come. Journals gather in a
 * JournalBatch and are stored when due, when a one-second timer fires, and once more after the
 * thread ends. Writes take the shared writer mutex in turn. stop may be called from any thread: it
 * sets the flag the download reads and aborts a transfer under m_downloadMutex.
 */
#include "journal/JournalUpdate.h"

#include "core/AppError.h"
#include "db/Database.h"
#include "db/RegisterDownloadLock.h"
#include "db/repositories/JournalRepository.h"
#include "journal/JournalBatch.h"
#include "journal/JournalDownload.h"
#include "journal/JournalStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

void JournalUpdate::stop()
{
    // The flag is set before the mutex is taken, so the stop holds even if the download has not
    // yet been published in m_download.
    m_stopped = true;
    // The mutex keeps download from clearing m_download between the test and abortTransfer.
    const QMutexLocker lock(&m_downloadMutex);
    if (m_download)
        m_download->abortTransfer();
}

JournalUpdate::Result JournalUpdate::run(CommandContext &context, const Listener &listener)
{
    QElapsedTimer clock;
    clock.start();
    Result result;
    // One failure, one message: a register that cannot be reached in the first
    // check is not asked again, nor for its journal. A later check names the serial.
    const CheckResult first = checkRegister(context, m_target, listener.check);
    QString serial = first.serial();
    if (first.outcome == CheckResult::LinkFailed) {
        result.outcome = LinkFailed;
    } else {
        // The first check counts as one, so checks 2 runs one more check. The loop ends early when
        // stopped, and only a later check that reports a serial replaces the first one's serial.
        for (int check = 1; check < m_options.checks && !m_stopped; ++check) {
            const CheckResult again = checkRegister(context, m_target, listener.check);
            if (again.state.serial)
                serial = *again.state.serial;
        }
        if (listener.checked)
            listener.checked();
        if (m_stopped) {
            result.outcome = Stopped;
        } else if (m_target.zn.isEmpty() || serial != m_target.zn) {
            result.outcome = SerialMismatch;
            result.error = QStringLiteral("РРО по адресу %1 не отвечает как РРО %2: журнал не обновлён")
                               .arg(m_target.ip, m_target.zn);
        } else {
            try {
                download(context, listener, result);
            } catch (const AppError &e) {
                // An AppError thrown in download before the thread runs, such as while opening the
                // database, ends as NotStarted; the download's own failures come back as outcomes
                // instead.
                result.outcome = NotStarted;
                result.error = e.text();
            }
        }
    }
    // A stop overrides every outcome, Completed included, except NotStored: storing failures call
    // stop() themselves, and their text must survive.
    if (m_stopped && result.outcome != NotStored)
        result.outcome = Stopped;
    if (result.outcome == Stopped)
        result.error = QStringLiteral("остановлено");
    else if (result.outcome == EmptyAnswer)
        result.error = QStringLiteral("РРО прислал пустой ответ: журнал обновлён не полностью");
    result.busy = result.outcome == Busy;
    // Completed, NoData and Busy are the only outcomes not counted as failed; SerialMismatch, for
    // example, sets failed with its own error.
    result.failed = result.outcome != Completed && result.outcome != NoData && !result.busy;
    result.seconds = clock.elapsed() / 1000.0;
    return result;
}

void JournalUpdate::download(CommandContext &context, const Listener &listener, Result &result)
{
    // Taken before the highest stored numbers are read, and held until the last
    // Z report is stored.
    RegisterDownloadLock registerLock(m_database, m_target.zn);
    // A held lock is not a failure but Busy, with the lock's text; the database connection is then
    // never opened.
    if (!registerLock.tryLock()) {
        result.outcome = Busy;
        result.error = RegisterDownloadLock::heldText(m_target.zn);
        return;
    }
    Database database;
    m_database.open(database);
    JournalRepository repository(database);
    const JournalDownload::Plan plan{m_target, repository.highestStoredZ(m_target.zn),
                                     repository.lastReadZ(m_target.zn), repository.lastStoredDocument(m_target.zn),
                                     m_options.startingNumber};
    result.downloadStarted = true;
    if (listener.downloadStarted)
        listener.downloadStarted();

    // The download reads on a thread of its own, this thread stores: the
    // register is asked for the next Z report while one is stored.
    JournalDownload download(plan, m_stopped);
    JournalBatch batch(repository, database, m_target.zn);
    QString storingFailure;
    // Only the first storing failure is kept, and stop() ends the download so no further answers
    // pile up.
    auto storingFailed = [&](const QString &text) {
        if (storingFailure.isEmpty())
            storingFailure = text;
        stop(); // the download ends at once
    };
    QTimer storeTimer; // a journal read stays unstored a second at most
    storeTimer.setSingleShot(true);
    storeTimer.setInterval(1000);
    auto storePending = [&] {
        storeTimer.stop();
        // After a failure nothing more is written, and an empty batch gives neither a store nor a
        // documentsStored call.
        if (!storingFailure.isEmpty() || batch.isEmpty())
            return;
        try {
            // m_writer is shared with the program's other updates, so only one of them writes at a
            // time.
            const QMutexLocker turn(&m_writer);
            const JournalStore::Stored stored = batch.store();
            result.documents += stored.documents;
            result.lines += stored.lines;
        } catch (const AppError &e) {
            storingFailed(e.text());
            return;
        }
        if (listener.documentsStored)
            listener.documentsStored(result.documents);
    };
    QObject::connect(&storeTimer, &QTimer::timeout, storePending);

    QEventLoop loop;
    // The download lives on another thread, so these connections to loop run queued on this thread
    // during loop.exec(), and every database write stays on this thread's connection.
    QObject::connect(&download, &JournalDownload::logLines, &loop, [&](const QStringList &lines) {
        for (const QString &line : lines)
            context.log.append(line);
    });
    QObject::connect(&download, &JournalDownload::zReportsRead, &loop, [&](const QList<FiscalDay> &days) {
        if (!storingFailure.isEmpty())
            return;
        try {
            const QMutexLocker turn(&m_writer);
            result.zReports += JournalStore::storeZReports(repository, database, m_target.zn, days);
        } catch (const AppError &e) {
            storingFailed(e.text());
            return;
        }
        if (listener.zReportsStored)
            listener.zReportsStored();
    });
    QObject::connect(&download, &JournalDownload::readingStarted, &loop, [&](qint64 count) { result.toRead = count; });
    QObject::connect(&download, &JournalDownload::zReportRequested, &loop, [&](qint64 z, qint64 n) {
        if (listener.reading)
            listener.reading(z, n, result.toRead);
    });
    QObject::connect(&download, &JournalDownload::zJournalRead, &loop, [&](const ZJournal &journal) {
        // journalTaken is called before the failure test, so the download hears of every journal,
        // even after storing has failed.
        download.journalTaken(journal);
        if (!storingFailure.isEmpty())
            return;
        batch.add(journal);
        ++result.journalsRead;
        // The grids follow about once a second, never row by row.
        if (batch.isDue())
            storePending();
        else if (!storeTimer.isActive())
            storeTimer.start();
    });
    // Stays Failed unless finished reports another outcome.
    int ended = JournalDownload::Failed;
    QString failure;
    QObject::connect(&download, &JournalDownload::finished, &loop,
                     [&](int outcome, const QList<QPair<QString, QString>> &messages, const QString &why) {
                         ended = outcome;
                         failure = why;
                         for (const auto &[caption, text] : messages)
                             context.prompts.message(caption, text);
                         loop.quit();
                     });

    // The download is moved to the new thread before it starts, and published in m_download so
    // that stop() can reach it.
    std::unique_ptr<QThread> thread(QThread::create([&download] { download.run(); }));
    download.moveToThread(thread.get());
    {
        const QMutexLocker lock(&m_downloadMutex);
        m_download = &download;
    }
    thread->start();
    loop.exec();
    // Waiting for the thread after the loop quits keeps the stack-held download alive until run()
    // has returned on its thread; only then is m_download cleared.
    thread->wait();
    {
        const QMutexLocker lock(&m_downloadMutex);
        m_download = nullptr;
    }
    // The thread has ended by now, so this drains the batch with no further journal arriving.
    storePending(); // what was read is kept, also when stopped

    // A storing failure wins over whatever the download reported, even Completed.
    if (!storingFailure.isEmpty()) {
        result.outcome = NotStored;
        result.error = storingFailure;
        return;
    }
    // Each download outcome maps to the update outcome of the same name; only Failed carries the
    // download's reason text.
    switch (JournalDownload::Outcome(ended)) {
    case JournalDownload::Completed:
        result.outcome = Completed;
        break;
    case JournalDownload::NoData:
        result.outcome = NoData;
        break;
    case JournalDownload::Stopped:
        result.outcome = Stopped;
        break;
    case JournalDownload::EmptyAnswer:
        result.outcome = EmptyAnswer;
        break;
    case JournalDownload::LinkFailed:
        result.outcome = LinkFailed;
        break;
    case JournalDownload::Failed:
        result.outcome = Failed;
        result.error = failure;
        break;
    }
}

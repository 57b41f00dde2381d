#include "journal/JournalJob.h"

#include "core/AppError.h"
#include "db/Database.h"
#include "db/RegisterDownloadLock.h"
#include "db/repositories/JournalRepository.h"
#include "journal/JournalBatch.h"
#include "journal/JournalStore.h"
#include "register/RegisterCheck.h"
#include "register/RegisterLink.h"

#include <QEventLoop>
#include <QThread>

namespace {
const QString Caption = QStringLiteral("Обновить");
const QString Program = QStringLiteral("РРО «ОРНЕТА»");
} // namespace

JournalJob::JournalJob(CommandContext context, Database &database, QObject *parent)
    : QObject(parent), m_context(context), m_database(database), m_checks(context)
{
    connect(&m_checks, &Worker::finished, this, &JournalJob::checksEnded);
    m_storeTimer.setSingleShot(true);
    m_storeTimer.setInterval(1000);
    connect(&m_storeTimer, &QTimer::timeout, this, [this] {
        storePending();
        Q_EMIT documentsStored();
    });
}

JournalJob::~JournalJob()
{
    if (m_thread) {
        m_stop = true;
        m_download->abortTransfer();
        m_thread->wait();
    }
    storePending(); // what was read is kept
}

QString JournalJob::progressText(qint64 n, qint64 m, qint64 documents)
{
    return QStringLiteral("Z-отчёт %1 из %2, документов: %3").arg(n).arg(m).arg(documents);
}

void JournalJob::readNewZReports(const RegisterTarget &target)
{
    if (m_running)
        return;
    m_running = true;
    m_outcome = NotRun;
    m_stop = false;
    Q_EMIT runningChanged(true);
    m_target = target;
    m_checkedSerial.reset();
    m_checksFailure = Failed;
    m_checks.start([this, target](CommandContext &context) {
        const CheckListener listener{
            [this] { m_checks.post([this] { Q_EMIT checkStarted(); }); },
            [this](const RegisterState &state) { m_checks.post([this, state] { Q_EMIT stateRead(state); }); }};
        httpsetup(context, target);
        // One failure, one message: a register that cannot be reached in the first
        // check is not asked again, nor for its journal.
        const CheckResult first = checkRegister(context, target, listener);
        if (first.outcome == CheckResult::LinkFailed) {
            m_checks.post([this] { m_checksFailure = LinkFailed; });
            return;
        }
        const CheckResult second = checkRegister(context, target, listener);
        const QString serial = second.state.serial ? *second.state.serial : first.serial();
        m_checks.post([this, serial] { m_checkedSerial = serial; });
    });
}

// Once the checks' worker has ended, so that the job's end finds it free.
void JournalJob::checksEnded()
{
    if (!m_checkedSerial) {
        // Not reached, stopped, or a failure the worker has shown.
        finish(m_checks.isCancelled() ? Stopped : m_checksFailure);
        return;
    }
    try {
        startDownload(m_target, *m_checkedSerial);
    } catch (const AppError &e) {
        m_thread.reset();
        m_download.reset();
        m_batch.reset();
        m_repository.reset();
        m_lock.reset();
        // The command line's run reports it as its own error.
        if (m_waiting)
            m_startFailure = e.text();
        else
            m_context.prompts.message(Program, e.text());
        finish(Failed);
    }
}

void JournalJob::startDownload(const RegisterTarget &target, const QString &serial)
{
    Q_EMIT registerChecked();
    if (m_stop) {
        finish(Stopped);
        return;
    }
    if (target.zn.isEmpty() || target.zn != serial) {
        finish(SerialMismatch);
        return;
    }

    m_zn = target.zn;
    // Taken before the highest stored numbers are read, and held until the last
    // Z report is stored.
    m_lock = std::make_unique<RegisterDownloadLock>(m_database.path(), m_zn);
    if (!m_lock->tryLock()) {
        m_lock.reset();
        m_context.prompts.message(Program, RegisterDownloadLock::heldText(m_zn));
        finish(Busy);
        return;
    }
    m_repository = std::make_unique<JournalRepository>(m_database);
    m_batch = std::make_unique<JournalBatch>(*m_repository, m_database, m_zn);
    const JournalDownload::Plan plan{target, m_repository->highestStoredZ(m_zn), m_repository->lastReadZ(m_zn),
                                     m_repository->lastStoredDocument(m_zn), startingNumber};
    Q_EMIT downloadStarted();

    m_storingFailure.clear();
    m_toRead = m_reading = m_zStored = m_documents = 0;
    m_download = std::make_unique<JournalDownload>(plan, m_stop);
    m_thread.reset(QThread::create([download = m_download.get()] { download->run(); }));
    m_download->moveToThread(m_thread.get());
    JournalDownload *download = m_download.get();
    connect(download, &JournalDownload::logLines, this, [this](const QStringList &lines) {
        for (const QString &line : lines)
            m_context.log.append(line);
    });
    connect(download, &JournalDownload::zReportsRead, this, &JournalJob::storeZReports);
    connect(download, &JournalDownload::readingStarted, this, [this](qint64 count) {
        m_toRead = count;
        Q_EMIT progressChanged(m_reading, m_toRead, m_documents);
    });
    connect(download, &JournalDownload::zReportRequested, this, [this](qint64 z, qint64 n) {
        m_reading = n;
        setCaption(QStringLiteral("чтение Z- %1").arg(z));
        Q_EMIT progressChanged(m_reading, m_toRead, m_documents);
    });
    connect(download, &JournalDownload::zJournalRead, this, &JournalJob::storeJournal);
    connect(download, &JournalDownload::finished, this, &JournalJob::downloadFinished);
    m_thread->start();
}

void JournalJob::storeZReports(const QList<FiscalDay> &days)
{
    if (!m_storingFailure.isEmpty())
        return;
    try {
        JournalStore::storeZReports(*m_repository, m_database, m_zn, days);
        Q_EMIT zReportsStored();
    } catch (const AppError &e) {
        storingFailed(e.text());
    }
}

void JournalJob::storeJournal(const ZJournal &journal)
{
    m_download->journalStored();
    if (!m_storingFailure.isEmpty())
        return;
    m_batch->add(journal);
    ++m_zStored;
    // The grids follow about once a second, never row by row.
    if (m_batch->isDue()) {
        storePending();
        Q_EMIT documentsStored();
    } else if (!m_storeTimer.isActive()) {
        m_storeTimer.start();
    }
    Q_EMIT progressChanged(m_reading, m_toRead, m_documents);
}

void JournalJob::storePending()
{
    m_storeTimer.stop();
    if (!m_batch || !m_storingFailure.isEmpty())
        return;
    if (m_batch->isEmpty())
        return;
    try {
        m_documents += m_batch->store().documents;
    } catch (const AppError &e) {
        storingFailed(e.text());
        return;
    }
    Q_EMIT progressChanged(m_reading, m_toRead, m_documents);
}

void JournalJob::storingFailed(const QString &text)
{
    if (m_storingFailure.isEmpty())
        m_storingFailure = text;
    m_stop = true; // the download ends at once
    if (m_download)
        m_download->abortTransfer();
}

void JournalJob::downloadFinished(int outcome, const QList<QPair<QString, QString>> &messages, const QString &failure)
{
    m_thread->wait();
    m_thread.reset();
    storePending();
    m_download.reset();
    m_batch.reset();
    m_repository.reset();
    m_lock.reset(); // everything read is stored
    Q_EMIT documentsStored();

    for (const auto &[caption, text] : messages)
        m_context.prompts.message(caption, text);
    const QString why = m_storingFailure.isEmpty() ? failure : m_storingFailure;
    if (!why.isEmpty()) {
        m_context.log.append(why);
        m_context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("КЛЭФ не сохранён\n") + why);
        finish(Failed);
        return;
    }
    switch (JournalDownload::Outcome(outcome)) {
    case JournalDownload::Completed:
        Q_EMIT downloadCompleted();
        setCaption(Caption);
        m_context.prompts.message(Program, QStringLiteral("завершено"));
        finish(Completed);
        break;
    case JournalDownload::NoData:
        m_context.prompts.message(Program, QStringLiteral("нет данных"));
        finish(NoData);
        break;
    case JournalDownload::Stopped:
        m_context.prompts.message(
            Program, QStringLiteral("Остановлено: загружено Z-отчётов %1 из %2").arg(m_zStored).arg(m_toRead));
        finish(Stopped);
        break;
    case JournalDownload::LinkFailed: finish(LinkFailed); break;
    case JournalDownload::EmptyAnswer: finish(EmptyAnswer); break;
    case JournalDownload::Failed: finish(Failed); break;
    }
}

void JournalJob::requestStop()
{
    m_stop = true;
    m_checks.cancel();
    if (m_download)
        m_download->abortTransfer();
    setCaption(Caption);
}

void JournalJob::runAndWait(const RegisterTarget &target)
{
    QEventLoop loop;
    connect(this, &JournalJob::finished, &loop, &QEventLoop::quit);
    m_waiting = true;
    m_startFailure.clear();
    readNewZReports(target);
    if (m_running)
        loop.exec();
    m_waiting = false;
    if (!m_startFailure.isEmpty())
        throw AppError(m_startFailure);
}

void JournalJob::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT updateCaptionChanged(caption);
}

void JournalJob::finish(Outcome outcome)
{
    m_outcome = outcome;
    m_running = false;
    Q_EMIT runningChanged(false);
    Q_EMIT finished();
}

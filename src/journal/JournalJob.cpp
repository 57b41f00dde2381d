/*
 * Runs a JournalUpdate on a Worker for the window or the command line and turns its progress into
 * signals on this object's thread. Each listener callback runs on the worker and posts a lambda
 * here, which updates the progress fields and emits. When the worker finishes, ended() shows a
 * message chosen by the posted result and drops the update. runAndWait() wraps this in a local
 * event loop and rethrows a NotStarted error.
 */
#include "journal/JournalJob.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/UserPrompts.h"
#include "db/Database.h"
#include "register/RegisterLink.h"

#include <QEventLoop>

namespace {
const QString Caption = QStringLiteral("Обновить");
const QString Program = QStringLiteral("РРО «ОРНЕТА»");
} // namespace

JournalJob::JournalJob(CommandContext context, const Database &database, QObject *parent)
    : QObject(parent), m_context(context), m_database(database), m_worker(context)
{
    // The worker's finished signal leads to ended(), which reads the result posted back from the
    // work.
    connect(&m_worker, &Worker::runningChanged, this, &JournalJob::runningChanged);
    connect(&m_worker, &Worker::finished, this, &JournalJob::ended);
}

// The worker's end stops the update and waits for it; what was read is stored.
JournalJob::~JournalJob()
{
    // Stops a running update and cancels the worker.
    requestStop();
}

QString JournalJob::progressText(qint64 n, qint64 m, qint64 documents)
{
    // For example, (3, 10, 250) gives "Z-отчёт 3 из 10, документов: 250".
    return QStringLiteral("Z-отчёт %1 из %2, документов: %3").arg(n).arg(m).arg(documents);
}

// Each call comes from the worker and is handed to this object's thread.
JournalUpdate::Listener JournalJob::listener()
{
    JournalUpdate::Listener listener;
    // Posting moves each emit off the worker, so receivers run on this object's thread.
    listener.check.checking = [this] { m_worker.post([this] { Q_EMIT checkStarted(); }); };
    listener.check.read = [this](const RegisterState &state) {
        m_worker.post([this, state] { Q_EMIT stateRead(state); });
    };
    listener.checked = [this] { m_worker.post([this] { Q_EMIT registerChecked(); }); };
    listener.downloadStarted = [this] { m_worker.post([this] { Q_EMIT downloadStarted(); }); };
    listener.reading = [this](qint64 z, qint64 n, qint64 m) {
        m_worker.post([this, z, n, m] {
            // The reading position and document count are kept here so that each of the two
            // progress sources can emit all three numbers.
            m_reading = n;
            m_toRead = m;
            setCaption(QStringLiteral("чтение Z- %1").arg(z));
            Q_EMIT progressChanged(m_reading, m_toRead, m_documents);
        });
    };
    listener.zReportsStored = [this] { m_worker.post([this] { Q_EMIT zReportsStored(); }); };
    listener.documentsStored = [this](qint64 documents) {
        m_worker.post([this, documents] {
            m_documents = documents;
            Q_EMIT documentsStored();
            Q_EMIT progressChanged(m_reading, m_toRead, m_documents);
        });
    };
    return listener;
}

void JournalJob::readNewZReports(const RegisterTarget &target)
{
    // A second request while one runs is ignored, and the running job keeps its state.
    if (m_worker.isRunning())
        return;
    // The result and counters are cleared so that nothing from the previous run reaches ended().
    m_result = {};
    m_reading = m_toRead = m_documents = 0;
    JournalUpdate::Options options;
    options.checks = 2; // as "проверить РРО", twice
    options.startingNumber = startingNumber;
    // The update is owned here and reset in ended(); requestStop() reaches it through m_update
    // while it runs.
    m_update = std::make_unique<JournalUpdate>(m_database.location(), target, m_writer, options);
    m_worker.start([this, target, listener = listener()](CommandContext &context) {
        httpsetup(context, target);
        const JournalUpdate::Result result = m_update->run(context, listener);
        // The result is posted rather than assigned, so m_result is written on the same thread as
        // ended(), which reads it.
        m_worker.post([this, result] { m_result = result; });
    });
}

void JournalJob::ended()
{
    m_update.reset();
    switch (m_result.outcome) {
    case JournalUpdate::Completed:
        Q_EMIT downloadCompleted();
        setCaption(Caption);
        m_context.prompts.message(Program, QStringLiteral("завершено"));
        break;
    case JournalUpdate::NoData:
        m_context.prompts.message(Program, QStringLiteral("нет данных"));
        break;
    case JournalUpdate::Busy:
        m_context.prompts.message(Program, m_result.error);
        break;
    case JournalUpdate::Stopped:
        // A stop during the checks ends quietly.
        if (m_result.downloadStarted)
            m_context.prompts.message(Program, QStringLiteral("Остановлено: загружено Z-отчётов %1 из %2")
                                                   .arg(m_result.journalsRead)
                                                   .arg(m_result.toRead));
        break;
    case JournalUpdate::NotStarted:
        // The command line's run reports it as its own error.
        if (!m_waiting)
            m_context.prompts.message(QStringLiteral("Ошибка"), m_result.error);
        break;
    case JournalUpdate::Failed:
    case JournalUpdate::NotStored:
        if (m_result.error.isEmpty())
            break; // the download has shown why
        m_context.log.append(m_result.error);
        m_context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("КЛЭФ не сохранён\n") + m_result.error);
        break;
    // The register check has shown a link failure; the window leaves these two quietly.
    case JournalUpdate::LinkFailed:
    case JournalUpdate::SerialMismatch:
    case JournalUpdate::EmptyAnswer:
        break;
    }
    // After any run that began downloading, the grids are told to refresh.
    if (m_result.downloadStarted)
        Q_EMIT documentsStored(); // everything read is stored
    Q_EMIT finished();
}

void JournalJob::requestStop()
{
    // m_update is null outside a run, since ended() resets it.
    if (m_update)
        m_update->stop();
    m_worker.cancel();
    // The caption goes back to its idle text even when nothing was running.
    setCaption(Caption);
}

void JournalJob::runAndWait(const RegisterTarget &target)
{
    QEventLoop loop;
    connect(this, &JournalJob::finished, &loop, &QEventLoop::quit);
    // Set before the start, so that a NotStarted outcome is not shown as a message.
    m_waiting = true;
    readNewZReports(target);
    // The loop runs only while the worker runs; if it is not running after the start, the loop is
    // skipped.
    if (m_worker.isRunning())
        loop.exec();
    m_waiting = false;
    // The command line gets a NotStarted run as an exception carrying the update's error text.
    if (m_result.outcome == JournalUpdate::NotStarted)
        throw AppError(m_result.error);
}

void JournalJob::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT updateCaptionChanged(caption);
}

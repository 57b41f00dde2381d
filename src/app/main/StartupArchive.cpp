/*
 * Runs a start plan's archive write on the worker and relays its percent as text. start clears
 * m_written, the job posts the archive's name back once write returns, and the worker's finished
 * signal reports m_written.
 */
#include "app/main/StartupArchive.h"

#include "core/CancelToken.h"

StartupArchive::StartupArchive(CommandContext context, QObject *parent) : QObject(parent), m_worker(context)
{
    connect(&m_worker, &Worker::progressChanged, this, &StartupArchive::progressChanged);
    // m_written is set only by the posted step, so a write that throws or is stopped reports an
    // empty name.
    connect(&m_worker, &Worker::finished, this, [this] { Q_EMIT finished(m_written); });
}

QString StartupArchive::progressText(int percent)
{
    return QStringLiteral("Архивирование базы: %1 %").arg(percent);
}

void StartupArchive::start(const DatabaseBackup::StartPlan &plan)
{
    m_written.clear();
    // A failure shows as the worker shows one, captioned as at the start; one
    // caused by the stop does not.
    m_worker.start([this, plan](CommandContext &context) {
        DatabaseBackup::Progress progress;
        progress.percent = [this](int percent) { m_worker.showProgress(progressText(percent)); };
        // Without a cancel token the write is never stopped.
        progress.stopped = [&context] { return context.cancel && context.cancel->isCancelled(); };
        m_worker.showProgress(progressText(0));
        plan.write(progress);
        m_worker.post([this, archive = plan.archiveFile()] { m_written = archive; });
    });
}

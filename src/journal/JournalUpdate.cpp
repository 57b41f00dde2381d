#include "journal/JournalUpdate.h"

#include "core/AppError.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/RegisterDownloadLock.h"
#include "db/repositories/JournalRepository.h"
#include "journal/JournalBatch.h"
#include "journal/JournalDownload.h"
#include "journal/JournalStore.h"
#include "register/RegisterCheck.h"

#include <QElapsedTimer>

void JournalUpdate::abortTransfer()
{
    const QMutexLocker lock(&m_downloadMutex);
    if (m_download)
        m_download->abortTransfer();
}

JournalUpdate::Result JournalUpdate::run(const Progress &progress)
{
    QElapsedTimer clock;
    clock.start();
    Result result;
    auto fail = [&](const QString &error) {
        result.failed = true;
        result.error = error.simplified();
        result.seconds = clock.elapsed() / 1000.0;
        return result;
    };

    ActivityLog log;
    RecordingPrompts prompts;
    CommandContext context{log, prompts};
    const CheckResult check = checkRegister(context, m_target);
    // What kind of failure, and its detail: no connection, a time-out, a dropped answer.
    if (check.outcome == CheckResult::LinkFailed)
        return fail(prompts.firstError());
    if (m_target.zn.isEmpty() || check.serial() != m_target.zn)
        return fail(QStringLiteral("РРО по адресу %1 не отвечает как РРО %2: журнал не обновлён")
                        .arg(m_target.ip, m_target.zn));

    try {
        // Taken before the highest stored numbers are read, and held until the
        // last Z report is stored.
        RegisterDownloadLock registerLock(m_databasePath, m_target.zn);
        if (!registerLock.tryLock()) {
            result.busy = true;
            result.error = RegisterDownloadLock::heldText(m_target.zn);
            result.seconds = clock.elapsed() / 1000.0;
            return result;
        }
        Database database;
        database.open(m_databasePath);
        JournalRepository repository(database);
        JournalDownload::Plan plan{m_target, repository.highestStoredZ(m_target.zn), repository.lastReadZ(m_target.zn),
                                   repository.lastStoredDocument(m_target.zn), QStringLiteral("1")};
        JournalDownload download(plan, m_stop);
        QString storingFailure;
        qint64 toRead = 0;
        // Everything below runs on this thread, inside download.run().
        QObject::connect(&download, &JournalDownload::zReportsRead, [&](const QList<FiscalDay> &days) {
            const QMutexLocker turn(&m_writer);
            result.zReports += JournalStore::storeZReports(repository, database, m_target.zn, days);
        });
        QObject::connect(&download, &JournalDownload::readingStarted, [&](qint64 count) { toRead = count; });
        QObject::connect(&download, &JournalDownload::zReportRequested, [&](qint64, qint64 n) {
            if (progress)
                progress(n, toRead);
        });
        JournalBatch batch(repository, database, m_target.zn);
        auto storePending = [&] {
            if (!storingFailure.isEmpty())
                return;
            try {
                const QMutexLocker turn(&m_writer);
                const JournalStore::Stored stored = batch.store();
                result.documents += stored.documents;
                result.lines += stored.lines;
            } catch (const AppError &e) {
                storingFailure = e.text();
            }
        };
        QObject::connect(&download, &JournalDownload::zJournalRead, [&](const ZJournal &journal) {
            download.journalStored();
            if (!storingFailure.isEmpty())
                return;
            batch.add(journal);
            if (batch.isDue())
                storePending();
        });
        int outcome = JournalDownload::Failed;
        QString error;
        QObject::connect(&download, &JournalDownload::finished,
                         [&](int ended, const QList<QPair<QString, QString>> &messages, const QString &failure) {
                             outcome = ended;
                             for (const auto &[caption, text] : messages)
                                 prompts.message(caption, text);
                             error = failure.isEmpty() ? prompts.firstError() : failure;
                         });
        {
            const QMutexLocker lock(&m_downloadMutex);
            m_download = &download;
        }
        // Raised before the download was in place: abortTransfer() did not reach it.
        if (!m_stop)
            download.run();
        storePending(); // what was read is kept, also when stopped
        {
            const QMutexLocker lock(&m_downloadMutex);
            m_download = nullptr;
        }
        if (m_stop)
            return fail(QStringLiteral("остановлено"));
        if (!storingFailure.isEmpty())
            return fail(QStringLiteral("КЛЭФ не сохранён: ") + storingFailure);
        switch (JournalDownload::Outcome(outcome)) {
        case JournalDownload::Completed:
        case JournalDownload::NoData:
            break;
        case JournalDownload::Stopped:
            return fail(QStringLiteral("остановлено"));
        case JournalDownload::EmptyAnswer:
            return fail(QStringLiteral("РРО прислал пустой ответ: журнал обновлён не полностью"));
        case JournalDownload::LinkFailed:
        case JournalDownload::Failed:
            return fail(error.isEmpty() ? QStringLiteral("Нет связи с РРО. Проверте настройки") : error);
        }
    } catch (const AppError &e) {
        return fail(e.text());
    }
    result.seconds = clock.elapsed() / 1000.0;
    return result;
}

#include "journal/JournalDownload.h"

#include "core/AppError.h"
#include "core/FailureText.h"
#include "journal/JournalReader.h"
#include "register/AnswerText.h"
#include "register/RegisterError.h"
#include "register/RegisterLink.h"

#include <algorithm>

namespace {
// How many documents read but not yet taken by the storing thread the download
// may hold: enough to keep the network busy while a batch of them (see
// JournalBatch) is stored, and memory bounded when storing lags. A Z report
// with more documents than that goes alone.
constexpr int MaxDocumentsAhead = 5000;
} // namespace

int JournalDownload::placesAhead(const ZJournal &journal)
{
    return int(std::clamp<qsizetype>(journal.documents.documents.size(), 1, MaxDocumentsAhead));
}

JournalDownload::JournalDownload(const Plan &plan, const std::atomic_bool &stop)
    : m_plan(plan), m_stop(stop), m_ahead(MaxDocumentsAhead)
{
    // The lines go out in batches, together with what they belong to.
    connect(&m_log, &ActivityLog::lineAppended, this, [this](const QString &line) { m_pendingLines.append(line); });
}

JournalDownload::~JournalDownload() = default;

void JournalDownload::flushLog()
{
    if (m_pendingLines.isEmpty())
        return;
    Q_EMIT logLines(m_pendingLines);
    m_pendingLines.clear();
}

void JournalDownload::run()
{
    Outcome outcome = Failed;
    QString failure;
    try {
        outcome = download();
    } catch (const AppError &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    flushLog();
    QList<QPair<QString, QString>> messages;
    for (const RecordingPrompts::Prompt &p : m_prompts.messages())
        messages.append({p.caption, p.text});
    Q_EMIT finished(outcome, messages, failure);
}

void JournalDownload::abortTransfer()
{
    const QMutexLocker lock(&m_clientMutex);
    if (m_client)
        m_client->abort();
}

bool JournalDownload::get(const QString &path, const QString &requestLine, QString *answer, bool logFailure)
{
    std::unique_ptr<RegisterClient> client = httpsetup(m_context, m_plan.target);
    m_log.append(requestLine);
    {
        const QMutexLocker lock(&m_clientMutex);
        m_client = client.get();
    }
    struct Forget {
        JournalDownload *download;
        ~Forget()
        {
            const QMutexLocker lock(&download->m_clientMutex);
            download->m_client = nullptr;
        }
    } forget{this};
    // Raised before the client was in place: abortTransfer() did not reach it.
    if (stopRequested())
        return false;
    try {
        *answer = DecodeAnswerText(client->RegisterGet(path));
        return true;
    } catch (const RegisterError &error) {
        if (stopRequested())
            return false;
        if (logFailure)
            reportLinkFailure(m_context, error);
        else // the reader's fiscal-day request logs nothing when it fails
            m_prompts.message(QStringLiteral("Ошибка"), error.text());
        return false;
    }
}

// The fiscal days from the highest stored Z report, then the reader.
JournalDownload::Outcome JournalDownload::download()
{
    const qint64 highest = m_plan.highestStoredZ;
    QString answer;
    // The one request line with a blank between "s=" and the number.
    if (!get(QStringLiteral("/cgi/tbl/FDay?s=%1").arg(highest), QStringLiteral("Get запрос /cgi/tbl/FDay?s= %1").arg(highest),
             &answer, true))
        return stopRequested() ? Stopped : LinkFailed;

    if (answer == QLatin1String("{}")) {
        // Nothing new on the register; still read what the stored journal lacks,
        // such as a Z report whose storing failed last time.
        if (m_plan.lastReadZ >= highest)
            return NoData;
    } else {
        m_log.append(QStringLiteral("mAX z%1").arg(highest));
        m_log.append(QStringLiteral("ответ РРО:"));
        m_log.append(answer);
        const FiscalDay::NewDays read = FiscalDay::readNew(answer, highest, m_log);
        flushLog();
        Q_EMIT zReportsRead(read.days);
        if (!read.error.isEmpty())
            throw AppError(read.error);
    }
    return readJournals();
}

// The electronic journal reader: one request per Z report after the last one
// read, up to the register's latest.
JournalDownload::Outcome JournalDownload::readJournals()
{
    const QString daysPath = QStringLiteral("/cgi/tbl/FDay?s=-1");
    QString days;
    if (!get(daysPath, QStringLiteral("Get запрос ") + daysPath, &days, false))
        return stopRequested() ? Stopped : LinkFailed;
    m_log.append(QStringLiteral("ответ РРО:"));

    const qint64 latest = JournalReader::latestZ(days, std::max(m_plan.lastReadZ, m_plan.highestStoredZ));
    bool ok = false;
    const qint64 start = m_plan.startingNumber.toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("\"С отчёта №\": \"%1\" не число").arg(m_plan.startingNumber));
    qint64 lastRead = m_plan.lastReadZ;
    if (start > lastRead)
        lastRead = start - 1;

    Q_EMIT readingStarted(std::max<qint64>(0, latest - lastRead));
    for (qint64 z = lastRead + 1; z <= latest; ++z) {
        if (stopRequested())
            return Stopped;
        flushLog();
        Q_EMIT zReportRequested(z, z - lastRead);
        const QString path = QStringLiteral("/cgi/ejourn?Z=%1").arg(z);
        QString answer;
        if (!get(path, QStringLiteral("Get запрос ") + path, &answer, true))
            return stopRequested() ? Stopped : LinkFailed;
        if (answer.isEmpty())
            return EmptyAnswer;
        m_log.append(QStringLiteral("ответ РРО:"));
        m_log.append(answer);
        m_log.append(QStringLiteral(" "));
        const ZJournal journal = ZJournal::read(answer, m_plan.lastStoredDocument, m_log);
        while (!m_ahead.tryAcquire(placesAhead(journal), 100))
            if (stopRequested())
                return Stopped;
        flushLog();
        Q_EMIT zJournalRead(journal);
    }
    return Completed;
}

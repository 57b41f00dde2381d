/*
 * Runs one work at a time on a dedicated QThread and sends everything it says back to the owner's
 * thread as queued calls on the Worker object. Log lines, progress, prompts and the final ended()
 * call share that one queue, so they arrive in the order the work produced them. Prompts blocks
 * the worker thread on a wait condition until the owner's thread has answered or the worker
 * abandons it. ended() joins the thread and only then reports the run as over.
 */
#include "core/Worker.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/FailureText.h"
#include "core/UserPrompts.h"

#include <QMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

// The work's prompts: each is asked on the owner's thread while the work waits
// for the answer. Once the worker goes, nobody answers: a question is answered
// no, a file dialog cancelled.
class Worker::Prompts : public UserPrompts
{
public:
    Prompts(Worker &worker, UserPrompts &owner) : m_worker(worker), m_owner(owner) {}

    void message(const QString &caption, const QString &text) override
    {
        ask([=, this] {
            m_owner.message(caption, text);
            return QVariant();
        });
    }
    bool confirm(const QString &caption, const QString &text) override
    {
        return ask([=, this] { return QVariant(m_owner.confirm(caption, text)); }).toBool();
    }
    // Unanswered, the choice is the last answer: the one that changes nothing.
    int choose(const QString &caption, const QString &text, const QStringList &answers) override
    {
        const QVariant answer = ask([=, this] { return QVariant(m_owner.choose(caption, text, answers)); });
        return answer.isValid() ? answer.toInt() : int(answers.size()) - 1;
    }
    QString openFileName(const QString &caption, const QString &folder, const QString &filter,
                         const QString &fileName) override
    {
        return ask([=, this] { return QVariant(m_owner.openFileName(caption, folder, filter, fileName)); }).toString();
    }
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter,
                         const QString &fileName) override
    {
        return ask([=, this] { return QVariant(m_owner.saveFileName(caption, folder, filter, fileName)); }).toString();
    }

    // The worker is going: waiting prompts end unanswered.
    void abandon()
    {
        const QMutexLocker lock(&m_mutex);
        m_abandoned = true;
        m_answered.wakeAll();
    }

private:
    struct Question {
        bool answered = false;
        QVariant answer;
    };

    QVariant ask(std::function<QVariant()> prompt)
    {
        // On the owner's thread the prompt runs directly: posting it and then waiting would block
        // the very thread that has to answer.
        if (QThread::currentThread() == m_worker.thread())
            return prompt();
        // Shared with the posted call, which may still run after this wait has ended through
        // abandon().
        auto question = std::make_shared<Question>();
        m_worker.post([this, question, prompt = std::move(prompt)] {
            const QVariant answer = prompt();
            const QMutexLocker lock(&m_mutex);
            question->answer = answer;
            question->answered = true;
            m_answered.wakeAll();
        });
        QMutexLocker lock(&m_mutex);
        // Loops because a wake may belong to another question. After abandon() the answer stays an
        // invalid QVariant, which confirm() reads as false and the file dialogs as an empty name.
        while (!question->answered && !m_abandoned)
            m_answered.wait(&m_mutex);
        return question->answer;
    }

    Worker &m_worker;
    UserPrompts &m_owner;
    QMutex m_mutex;
    QWaitCondition m_answered;
    bool m_abandoned = false;
};

Worker::Worker(CommandContext owner, QObject *parent)
    : QObject(parent), m_owner(owner), m_prompts(std::make_unique<Prompts>(*this, owner.prompts))
{
}

Worker::~Worker()
{
    if (m_thread) {
        // Abandon comes before the wait: a work blocked in a prompt would otherwise wait for an
        // answer that the waiting owner thread can never give.
        m_prompts->abandon();
        m_token.cancel();
        m_thread->wait();
    }
}

bool Worker::start(Work work)
{
    if (m_running)
        return false;
    // A token cancelled in an earlier run would otherwise stop the new work at once.
    m_token.reset();
    m_running = true;
    m_thread.reset(QThread::create([this, work = std::move(work)] {
        // The work's lines join the owner's log on its thread, in order with
        // its prompts and posts.
        ActivityLog log;
        connect(&log, &ActivityLog::lineAppended, &log,
                [this](const QString &line) { post([this, line] { m_owner.log.append(line); }); });
        CommandContext context{log, *m_prompts, &m_token};
        try {
            work(context);
        } catch (const AppError &error) {
            // What the stop cut short is no failure to report.
            if (!m_token.isCancelled())
                context.prompts.message(QStringLiteral("Ошибка"), error.text());
        } catch (const std::exception &error) {
            context.prompts.message(QStringLiteral("Ошибка"), failureText(error));
        }
        // Queued after everything the work posted, so finished() comes after its last log line and
        // prompt.
        post([this] { ended(); });
    }));
    Q_EMIT progressChanged(QString());
    Q_EMIT runningChanged(true);
    m_thread->start();
    return true;
}

void Worker::ended()
{
    // The thread posts this as its last act, so the wait is short; the QThread is deleted only
    // after it has ended.
    m_thread->wait();
    m_thread.reset();
    m_running = false;
    Q_EMIT runningChanged(false);
    Q_EMIT finished();
}

void Worker::cancel()
{
    if (m_running)
        m_token.cancel();
}

void Worker::post(std::function<void()> call)
{
    // Queued with this object as context: the call runs on the thread that owns the worker, and Qt
    // drops it once the worker is destroyed.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void Worker::showProgress(const QString &text)
{
    post([this, text] { Q_EMIT progressChanged(text); });
}

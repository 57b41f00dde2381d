#pragma once

#include "core/CancelToken.h"
#include "core/CommandContext.h"

#include <QObject>
#include <functional>
#include <memory>

class QThread;

// The one way the program runs long work off the window's thread: start()
// runs a function on a thread of its own with a cancel token ("Стоп"). The
// work talks back only through its context, whose log lines and prompts are
// handed over to the thread that owns the worker (a prompt waits there for its
// answer), and through post(), whose calls run there in the same order. An
// error that ends the work is shown captioned "Ошибка", as the window shows errors of its
// commands; one caused by the stop is not. finished() follows the work's last
// word. A worker that is destroyed stops its work, waits for its end and drops
// what the work still had to say.
class Worker : public QObject
{
    Q_OBJECT
public:
    // `owner` is the context of the thread that owns the worker: where the
    // work's log lines go and who answers its prompts.
    explicit Worker(CommandContext owner, QObject *parent = nullptr);
    ~Worker() override;

    using Work = std::function<void(CommandContext &context)>;
    // False, and nothing started, while a work runs.
    bool start(Work work);
    // From start() until finished() has been emitted.
    bool isRunning() const { return m_running; }
    // "Стоп": the work's register requests and waits end at once.
    void cancel();
    bool isCancelled() const { return m_token.isCancelled(); }

    // For the work: `call` runs on the owner's thread, after what the work has
    // logged and asked so far.
    void post(std::function<void()> call);
    // For the work: what it is doing, as a short text ("записано 10 из 40").
    void showProgress(const QString &text);

Q_SIGNALS:
    void runningChanged(bool running);
    void progressChanged(const QString &text);
    void finished();

private:
    class Prompts;
    void ended();

    CommandContext m_owner;
    CancelToken m_token;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<QThread> m_thread;
    bool m_running = false;
};

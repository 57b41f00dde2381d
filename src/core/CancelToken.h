#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>

// The "Стоп" of one piece of long work, shared by the thread that asks for it
// and the worker that does the work. The work looks at isCancelled() where it
// can end; what blocks it (a register request, a wait) registers an abort
// that cancel() calls at once, on the asking thread.
class CancelToken
{
public:
    CancelToken() = default;
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    bool isCancelled() const { return m_cancelled.load(); }
    void cancel();
    // Not cancelled any more: the token serves the next work.
    void reset();

    // While it lives, cancel() calls its abort; on a cancelled token the abort
    // is called at once. Its end waits for an abort under way.
    class Abort
    {
    public:
        Abort() = default;
        Abort(Abort &&other) noexcept;
        Abort &operator=(Abort &&other) noexcept;
        ~Abort();

    private:
        friend class CancelToken;
        Abort(CancelToken *token, int id) : m_token(token), m_id(id) {}
        CancelToken *m_token = nullptr;
        int m_id = 0;
    };
    [[nodiscard]] Abort onCancel(std::function<void()> abort);

    // Waits `duration`; false, at once, when the token is or gets cancelled.
    bool sleep(std::chrono::milliseconds duration);

private:
    void forget(int id);

    std::atomic_bool m_cancelled{false};
    QMutex m_mutex;
    QWaitCondition m_wake;
    int m_nextId = 1;
    std::map<int, std::function<void()>> m_aborts;
};

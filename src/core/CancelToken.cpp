/*
 * Registers abort callbacks under increasing ids in a map. cancel() calls all of them and wakes
 * any sleeper. An Abort handle removes its id when it is destroyed or replaced, and it takes the
 * same mutex to do so.
 */
#include "core/CancelToken.h"

#include <QDeadlineTimer>

void CancelToken::cancel()
{
    const QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    // The aborts run while the mutex is held, so a forget() from an Abort ending on another thread
    // blocks until they have returned.
    for (const auto &[id, abort] : m_aborts)
        abort();
    m_wake.wakeAll();
}

void CancelToken::reset()
{
    const QMutexLocker lock(&m_mutex);
    m_cancelled = false;
}

CancelToken::Abort CancelToken::onCancel(std::function<void()> abort)
{
    const QMutexLocker lock(&m_mutex);
    // On a token that is already cancelled, the abort runs here at once and is still registered,
    // so it stays in the map until its handle ends.
    if (m_cancelled)
        abort();
    const int id = m_nextId++;
    m_aborts.emplace(id, std::move(abort));
    return Abort(this, id);
}

void CancelToken::forget(int id)
{
    const QMutexLocker lock(&m_mutex);
    m_aborts.erase(id);
}

bool CancelToken::sleep(std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    QMutexLocker lock(&m_mutex);
    // The loop absorbs spurious wakeups, and the deadline keeps the total wait within `duration`
    // however often it wakes.
    while (!m_cancelled && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_cancelled;
}

CancelToken::Abort::Abort(Abort &&other) noexcept : m_token(other.m_token), m_id(other.m_id)
{
    other.m_token = nullptr;
}

CancelToken::Abort &CancelToken::Abort::operator=(Abort &&other) noexcept
{
    if (this != &other) {
        if (m_token)
            m_token->forget(m_id);
        m_token = other.m_token;
        m_id = other.m_id;
        other.m_token = nullptr;
    }
    return *this;
}

CancelToken::Abort::~Abort()
{
    if (m_token)
        m_token->forget(m_id);
}

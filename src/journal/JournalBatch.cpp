/*
 * Queues the journals of read Z reports and writes them together in one transaction. add() appends
 * a journal, counts its documents and starts the clock on the first one; isDue() reports when the
 * oldest has waited a second or 5000 documents are pending. store() empties the queue before it
 * writes, so a journal whose storing throws is not kept for another try.
 */
#include "journal/JournalBatch.h"

#include "db/Database.h"

#include <utility>

namespace
{
// Enough to keep the memory of a fast download small.
constexpr qint64 MaxPendingDocuments = 5000;
constexpr qint64 MaxPendingMs = 1000;
} // namespace

void JournalBatch::add(const ZJournal &journal)
{
    // Timing from the first journal of a batch bounds how long the oldest one waits.
    if (m_pending.isEmpty())
        m_sinceFirst.start();
    m_pending.append(journal);
    m_pendingDocuments += journal.documents.documents.size();
}

bool JournalBatch::isDue() const
{
    return !m_pending.isEmpty() &&
           (m_sinceFirst.elapsed() >= MaxPendingMs || m_pendingDocuments >= MaxPendingDocuments);
}

JournalStore::Stored JournalBatch::store()
{
    JournalStore::Stored added;
    if (m_pending.isEmpty())
        return added;
    const QList<ZJournal> pending = std::exchange(m_pending, {});
    m_pendingDocuments = 0;
    Transaction transaction(m_database);
    for (const ZJournal &journal : pending) {
        try {
            const JournalStore::Stored stored = JournalStore::storeJournal(m_repository, m_database, m_zn, journal);
            added.documents += stored.documents;
            added.lines += stored.lines;
        } catch (...) {
            // Committing before the rethrow keeps what the earlier journals of this batch stored.
            transaction.commit();
            throw;
        }
    }
    transaction.commit();
    return added;
}

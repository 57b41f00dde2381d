#pragma once

#include "journal/EjournAnswer.h"
#include "journal/JournalStore.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

class Database;
class JournalRepository;

// The journals of Z reports that a download has read, stored together about
// once a second in one short transaction. A commit per Z report costs more
// than storing it, and a transaction held open while the download goes on
// would keep every other program from writing: this one holds the database's
// write lock only while it writes. Each Z report keeps a savepoint of its own,
// so a broken one leaves nothing of itself and the ones before it are stored.
class JournalBatch
{
public:
    JournalBatch(JournalRepository &repository, Database &database, const QString &zn)
        : m_repository(repository), m_database(database), m_zn(zn)
    {
    }

    void add(const ZJournal &journal);
    bool isEmpty() const { return m_pending.isEmpty(); }
    // A second since the first pending journal, or many documents pending.
    bool isDue() const;
    // Stores what is pending and tells what it added. When a Z report fails, the
    // ones before it are stored, the rest dropped, and the AppError passed on.
    JournalStore::Stored store();

private:
    JournalRepository &m_repository;
    Database &m_database;
    const QString m_zn;
    QList<ZJournal> m_pending;
    qint64 m_pendingDocuments = 0;
    QElapsedTimer m_sinceFirst;
};

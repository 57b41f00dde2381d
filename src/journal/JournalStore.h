#pragma once

#include "db/repositories/JournalRepository.h"

#include <QList>
#include <QString>

class ActivityLog;
class Database;
struct FiscalDay;
struct ZJournal;

// Storing one register's journal answers through the journal repository.
class JournalStore {
public:
    JournalStore(Database &database, const QString &zn, ActivityLog &log) : m_database(database), m_zn(zn), m_log(log) {}

    // Inserts every Z report of the fiscal-day answer whose number is above
    // `highestStoredZ`. On a broken answer the Z reports before it stay.
    void ParseComplJson_Z(const QString &answer, qint64 highestStoredZ);
    // Inserts the documents of one Z report above `lastStoredDocument`, their
    // goods lines and the Z-report mark, all in one transaction: a broken answer
    // leaves nothing of that Z report, so the next download reads it again.
    void ParseEjourn_Z(const QString &answer, qint64 lastStoredDocument);

    // What one Z report's journal added to the database.
    using Stored = JournalRepository::Added;
    // The storing halves, for a download that read the answers elsewhere. Each
    // runs in a transaction of its own (a savepoint inside an open one) and
    // adds only what is not stored yet: the Z reports added, the documents and
    // lines added.
    static qint64 storeZReports(JournalRepository &repository, Database &database, const QString &zn,
                                const QList<FiscalDay> &days);
    static Stored storeJournal(JournalRepository &repository, Database &database, const QString &zn,
                               const ZJournal &journal);

private:
    Database &m_database;
    const QString m_zn;
    ActivityLog &m_log;
};

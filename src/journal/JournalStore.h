#pragma once

#include <QList>
#include <QString>

class ActivityLog;
class Database;
class JournalRepository;
class TForm2;
struct FiscalDay;
struct ZJournal;

// Storing the register's journal answers for the active register (the current
// row of qry_zn), through the journal repository; the data sets that show the
// journal are fetched again afterwards. UI thread only.
class JournalStore {
public:
    JournalStore(TForm2 &data, ActivityLog &log) : m_data(data), m_log(log) {}

    // Inserts every Z report of the fiscal-day answer whose number is above
    // `highestStoredZ`. On a broken answer the Z reports before it stay.
    void ParseComplJson_Z(const QString &answer, qint64 highestStoredZ);
    // Inserts the documents of one Z report above `lastStoredDocument`, their
    // goods lines and the Z-report mark, all in one transaction: a broken answer
    // leaves nothing of that Z report, so the next download reads it again.
    void ParseEjourn_Z(const QString &answer, qint64 lastStoredDocument);

    // The storing halves, for a download that read the answers elsewhere. Each
    // runs in a transaction of its own (a savepoint inside an open one).
    static void storeZReports(JournalRepository &repository, Database &database, const QString &zn,
                              const QList<FiscalDay> &days);
    static void storeJournal(JournalRepository &repository, Database &database, const QString &zn, const ZJournal &journal);

private:
    TForm2 &m_data;
    ActivityLog &m_log;
};

/*
 * Stores parsed journal answers through JournalRepository. The two Parse methods read an answer
 * with FiscalDay or ZJournal and hand the result to the static storing halves. Each storing half
 * opens a Transaction, adds what the repository accepts and commits.
 */
#include "journal/JournalStore.h"

#include "core/AppError.h"
#include "db/repositories/JournalRepository.h"
#include "db/Database.h"
#include "journal/EjournAnswer.h"
#include "journal/FiscalDay.h"

void JournalStore::ParseComplJson_Z(const QString &answer, qint64 highestStoredZ)
{
    const FiscalDay::NewDays read = FiscalDay::readNew(answer, highestStoredZ, m_log);
    JournalRepository repository(m_database);
    // The days read before a broken record are stored first and only then is the error thrown, so
    // a partial answer still advances the stored Z reports.
    storeZReports(repository, m_database, m_zn, read.days);
    if (!read.error.isEmpty())
        throw AppError(read.error);
}

void JournalStore::ParseEjourn_Z(const QString &answer, qint64 lastStoredDocument)
{
    const ZJournal journal = ZJournal::read(answer, lastStoredDocument, m_log);
    JournalRepository repository(m_database);
    storeJournal(repository, m_database, m_zn, journal);
}

qint64 JournalStore::storeZReports(JournalRepository &repository, Database &database, const QString &zn,
                                   const QList<FiscalDay> &days)
{
    Transaction transaction(database);
    qint64 added = 0;
    for (const FiscalDay &day : days)
        added += repository.addZReport(zn, day) ? 1 : 0;
    // commit is reached only after every addZReport call has returned without throwing.
    transaction.commit();
    return added;
}

JournalStore::Stored JournalStore::storeJournal(JournalRepository &repository, Database &database, const QString &zn,
                                                const ZJournal &journal)
{
    Transaction transaction(database);
    Stored stored;
    // An empty journal gets only its mark and returns a zero Stored. Otherwise the documents go in
    // first and the mark, when present, follows within the same transaction.
    if (journal.empty) {
        repository.addEmptyJournalMark(zn, journal.z);
    } else {
        stored = repository.addDocuments(zn, journal.z, journal.documents.documents);
        if (journal.documents.mark)
            repository.addDocument(zn, journal.z, *journal.documents.mark);
    }
    transaction.commit();
    return stored;
}

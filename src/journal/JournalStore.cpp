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

void JournalStore::storeZReports(JournalRepository &repository, Database &database, const QString &zn,
                                 const QList<FiscalDay> &days)
{
    Transaction transaction(database);
    for (const FiscalDay &day : days)
        repository.addZReport(zn, day);
    transaction.commit();
}

void JournalStore::storeJournal(JournalRepository &repository, Database &database, const QString &zn,
                                const ZJournal &journal)
{
    Transaction transaction(database);
    if (journal.empty) {
        repository.addEmptyJournalMark(zn, journal.z);
    } else {
        for (const JournalDocument &doc : journal.documents.documents)
            repository.addDocument(zn, journal.z, doc);
        if (journal.documents.mark)
            repository.addDocument(zn, journal.z, *journal.documents.mark);
    }
    transaction.commit();
}

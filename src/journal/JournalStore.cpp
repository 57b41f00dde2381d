#include "journal/JournalStore.h"

#include "core/AppError.h"
#include "db/JournalRepository.h"
#include "db/TForm2.h"
#include "journal/EjournAnswer.h"
#include "journal/FiscalDay.h"

void JournalStore::ParseComplJson_Z(const QString &answer, qint64 highestStoredZ)
{
    const FiscalDay::NewDays read = FiscalDay::readNew(answer, highestStoredZ, m_log);
    JournalRepository repository(m_data.con_tb);
    storeZReports(repository, m_data.con_tb, m_data.qry_zn->text(QStringLiteral("zn")), read.days);
    m_data.qry_z->refresh();
    if (!read.error.isEmpty())
        throw AppError(read.error);
}

void JournalStore::ParseEjourn_Z(const QString &answer, qint64 lastStoredDocument)
{
    const ZJournal journal = ZJournal::read(answer, lastStoredDocument, m_log);
    JournalRepository repository(m_data.con_tb);
    storeJournal(repository, m_data.con_tb, m_data.qry_zn->text(QStringLiteral("zn")), journal);
    m_data.qry_ch->refresh();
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

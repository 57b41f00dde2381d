#include "db/repositories/JournalRepository.h"

#include "db/Database.h"
#include "db/Statement.h"

JournalRepository::JournalRepository(Database &database) : m_database(database)
{
    m_lastReadZ = std::make_unique<Statement>(database, QStringLiteral("SELECT MAX(z) FROM tb_ch WHERE zn=?1"));
    m_lastDocument =
        std::make_unique<Statement>(database, QStringLiteral("SELECT MAX(di_chek) FROM tb_ch WHERE zn=?1"));
    m_highestZ = std::make_unique<Statement>(database, QStringLiteral("SELECT MAX(z) FROM tb_z WHERE zn=?1"));
    m_insertZ = std::make_unique<Statement>(
        database, QStringLiteral("INSERT INTO tb_z (zn, z, data_z, STax0, STax1, STax2, STax3, STax4,"
                                 " SRet0, SRet1, SRet2, SRet3, SRet4, NChk, NRet)"
                                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"
                                 " ON CONFLICT DO NOTHING"));
    m_insertDocument = std::make_unique<Statement>(
        database,
        QStringLiteral("INSERT INTO tb_ch (di_chek, data_ch, z, zn, type_ch, sum_ch, sum_ch2, sum_ch3, sum_ch4,"
                       " sum_ch5, sum_disc) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"
                       " ON CONFLICT DO NOTHING"));
    m_insertLine = std::make_unique<Statement>(
        database, QStringLiteral("INSERT INTO tb_pr (di_chek, zn, data_pr, code_pr, di_pr, name_pr, qty_pr, price_pr,"
                                 " sum_pr, tax_pr) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
}

JournalRepository::~JournalRepository() = default;

qint64 JournalRepository::highest(Statement &query, const QString &zn)
{
    query.reset();
    query.bindAt(1, zn);
    const qint64 value = query.step() ? query.integer(0) : 0; // MAX of no rows is NULL: 0
    query.reset();
    return value;
}

qint64 JournalRepository::lastReadZ(const QString &zn) { return highest(*m_lastReadZ, zn); }

qint64 JournalRepository::lastStoredDocument(const QString &zn) { return highest(*m_lastDocument, zn); }

qint64 JournalRepository::highestStoredZ(const QString &zn) { return highest(*m_highestZ, zn); }

namespace {
// Runs an insert whose parameters are bound, and leaves it ready for the next
// row (which binds every parameter again). False when a key made it skip the row.
bool runInsert(Statement &insert)
{
    struct ResetAfterRun {
        Statement &statement;
        ~ResetAfterRun() { statement.reset(); }
    } reset{insert};
    insert.run();
    return insert.changes() > 0;
}
} // namespace

bool JournalRepository::addZReport(const QString &zn, const JournalZReport &report)
{
    Statement &insert = *m_insertZ;
    insert.bindAt(1, zn);
    insert.bindAt(2, report.z);
    insert.bindAt(3, report.date);
    for (int i = 0; i < 5; ++i) {
        insert.bindAt(4 + i, report.sTax[i]);
        insert.bindAt(9 + i, report.sRet[i]);
    }
    insert.bindAt(14, report.nChk);
    insert.bindAt(15, report.nRet);
    return runInsert(insert);
}

bool JournalRepository::addDocument(const QString &zn, qint64 z, const JournalDocument &document)
{
    Statement &insert = *m_insertDocument;
    insert.bindAt(1, document.di);
    insert.bindAt(2, document.time);
    insert.bindAt(3, z);
    insert.bindAt(4, zn);
    insert.bindAt(5, document.type);
    for (int i = 0; i < 5; ++i)
        insert.bindAt(6 + i, document.payments[i]);
    insert.bindAt(11, document.discount);
    // A document stored before keeps the lines stored with it.
    if (!runInsert(insert))
        return false;

    Statement &line = *m_insertLine;
    for (const JournalLine &l : document.lines) {
        line.bindAt(1, document.di);
        line.bindAt(2, zn);
        line.bindAt(3, document.time);
        line.bindAt(4, l.code);
        line.bindAt(5, l.codeNumber);
        line.bindAt(6, l.name);
        line.bindAt(7, l.qty);
        line.bindAt(8, l.price);
        line.bindAt(9, l.sum);
        line.bindAt(10, l.tax);
        runInsert(line);
    }
    return true;
}

bool JournalRepository::addEmptyJournalMark(const QString &zn, qint64 z)
{
    JournalDocument mark;
    mark.type = QStringLiteral("нет данных");
    return addDocument(zn, z, mark);
}

void JournalRepository::deleteRegisterJournal(const QString &zn)
{
    const QVariantMap params{{QStringLiteral("zn"), zn}};
    m_database.exec(QStringLiteral("DELETE FROM tb_pr  WHERE zn=:zn"), params);
    m_database.exec(QStringLiteral("DELETE FROM tb_ch  WHERE zn=:zn"), params);
    m_database.exec(QStringLiteral("DELETE FROM tb_z  WHERE zn=:zn"), params);
}

void JournalRepository::deleteDocument(const QString &zn, qint64 document)
{
    const QVariantMap keys{{QStringLiteral("di_chek"), document}, {QStringLiteral("zn"), zn}};
    m_database.exec(QStringLiteral("DELETE FROM tb_ch WHERE di_chek=:di_chek and zn=:zn"), keys);
    m_database.exec(QStringLiteral("DELETE FROM tb_pr WHERE di_chek=:di_chek and zn=:zn"), keys);
}

void JournalRepository::deleteRow(Table table, qint64 id)
{
    static const char *const statements[] = {"DELETE FROM tb_z WHERE id_zn=:id", "DELETE FROM tb_ch WHERE id_ch=:id",
                                             "DELETE FROM tb_pr WHERE pr=:id"};
    m_database.exec(QString::fromLatin1(statements[int(table)]), {{QStringLiteral("id"), id}});
}

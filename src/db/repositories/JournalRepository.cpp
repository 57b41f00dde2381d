#include "db/repositories/JournalRepository.h"

#include "db/Database.h"
#include "db/MultiRowInsert.h"
#include "db/ServerCopyIn.h"
#include "db/Statement.h"

#include <QSet>

namespace
{
const QString DocumentInsert = QStringLiteral("INSERT INTO tb_ch (di_chek, data_ch, z, zn, type_ch, sum_ch, sum_ch2,"
                                              " sum_ch3, sum_ch4, sum_ch5, sum_disc)");
const QString LineTarget = QStringLiteral("tb_pr (di_chek, zn, data_pr, code_pr, di_pr, name_pr, qty_pr, price_pr,"
                                          " sum_pr, tax_pr)");
const QString LineInsert = QStringLiteral("INSERT INTO ") + LineTarget;
constexpr int DocumentColumns = 11, LineColumns = 10;
// Rows per statement on a server: larger batches measured no faster
// (bench_journal --db).
constexpr int ServerBatchRows = 256;

// "VALUES (?1, ?2 … ?n)"
QString numberedValues(int columns)
{
    QString values = QStringLiteral(" VALUES (?1");
    for (int i = 2; i <= columns; ++i)
        values += QStringLiteral(", ?%1").arg(i);
    return values + u')';
}

// The values of a document's tb_ch row and of a goods line's tb_pr row, in the
// order of the columns above, each handed to `put`.
template <typename Put> void documentRow(Put &&put, const QString &zn, qint64 z, const JournalDocument &document)
{
    put(document.di);
    put(document.time);
    put(z);
    put(zn);
    put(document.type);
    for (const QString &payment : document.payments)
        put(payment);
    put(document.discount);
}

template <typename Put>
void lineRow(Put &&put, const QString &zn, const JournalDocument &document, const JournalLine &line)
{
    put(document.di);
    put(zn);
    put(document.time);
    put(line.code);
    put(line.codeNumber);
    put(line.name);
    put(line.qty);
    put(line.price);
    put(line.sum);
    put(line.tax);
}

// A `put` that binds the values to `statement`, by position.
auto bindTo(Statement &statement)
{
    return [&statement, index = 0](const auto &value) mutable { statement.bindAt(++index, value); };
}

// A `put` that adds the values to the row being added to `rows`.
template <typename Rows> auto addTo(Rows &rows)
{
    return [&rows](const auto &value) { rows.add(value); };
}
} // namespace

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
    m_insertDocument = std::make_unique<Statement>(database, DocumentInsert + numberedValues(DocumentColumns) +
                                                                 QStringLiteral(" ON CONFLICT DO NOTHING"));
    m_insertLine = std::make_unique<Statement>(database, LineInsert + numberedValues(LineColumns));
    if (database.server()) {
        // The documents added tell themselves by their numbers: only their lines follow.
        m_documentRows = std::make_unique<MultiRowInsert>(database, DocumentInsert, DocumentColumns,
                                                          QStringLiteral("ON CONFLICT DO NOTHING RETURNING di_chek"),
                                                          ServerBatchRows);
        // Their lines, which no key can refuse, by COPY: cheaper for the server than any INSERT.
        m_lineRows = std::make_unique<ServerCopyIn>(*database.server(), LineTarget, LineColumns);
    }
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
    documentRow(bindTo(*m_insertDocument), zn, z, document);
    // A document stored before keeps the lines stored with it.
    if (!runInsert(*m_insertDocument))
        return false;
    for (const JournalLine &line : document.lines) {
        lineRow(bindTo(*m_insertLine), zn, document, line);
        runInsert(*m_insertLine);
    }
    return true;
}

JournalRepository::Added JournalRepository::addDocuments(const QString &zn, qint64 z,
                                                         const QList<JournalDocument> &documents)
{
    Added added;
    if (!m_documentRows) {
        // A file's prepared statement costs no round trip: row by row is fastest.
        for (const JournalDocument &document : documents)
            if (addDocument(zn, z, document)) {
                ++added.documents;
                added.lines += document.lines.size();
            }
        return added;
    }
    for (const JournalDocument &document : documents)
        documentRow(addTo(*m_documentRows), zn, z, document);
    QSet<qint64> addedNumbers;
    m_documentRows->run([&](const Statement &row) { addedNumbers.insert(row.integer(0)); });
    for (const JournalDocument &document : documents) {
        // A document stored before keeps its lines; one listed twice is added once.
        if (!addedNumbers.remove(document.di))
            continue;
        ++added.documents;
        added.lines += document.lines.size();
        for (const JournalLine &line : document.lines)
            lineRow(addTo(*m_lineRows), zn, document, line);
    }
    m_lineRows->run();
    return added;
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

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <memory>

class Database;
class MultiRowInsert;
class ServerCopyIn;
class Statement;

// One Z report as it goes into tb_z.
struct JournalZReport {
    qint64 z = 0;
    QDateTime date;
    std::array<QString, 5> sTax; // JSON texts, exactly as the register wrote them
    std::array<QString, 5> sRet;
    qint64 nChk = 0;
    qint64 nRet = 0;
};

// One goods line of a receipt, as it goes into tb_pr.
struct JournalLine {
    QString code;       // JSON text of "code"
    double codeNumber = 0;
    QString name;
    double qty = 0;     // negative on a return receipt
    double price = 0;
    double sum = 0;     // negative on a return receipt
    QString tax;        // JSON text of "tax"
};

// One document of the journal, as it goes into tb_ch. Null texts stay NULL.
struct JournalDocument {
    qint64 di = 0;
    QDateTime time;                   // invalid: no time
    QString type;
    std::array<QString, 5> payments;  // sum_ch, sum_ch2 ... sum_ch5
    QString discount;                 // sum_disc
    QList<JournalLine> lines;
};

// The journal tables of the database (tb_z, tb_ch, tb_pr): what is stored for a
// register and the rows a download adds. Each statement is prepared once and
// bound by position, so that storing a long journal costs little more than the
// database's own work. Nothing is ever stored twice, whoever else stores the
// same journal meanwhile. Transactions are the caller's. Failures throw DbError.
class JournalRepository {
public:
    explicit JournalRepository(Database &database);
    ~JournalRepository();
    JournalRepository(const JournalRepository &) = delete;
    JournalRepository &operator=(const JournalRepository &) = delete;

    // The highest `z` and `di_chek` among the register's documents (Z-report
    // marks and "нет данных" rows included), 0 when there is none.
    qint64 lastReadZ(const QString &zn);
    qint64 lastStoredDocument(const QString &zn);
    // The highest `z` among the register's Z reports, 0 when there is none.
    qint64 highestStoredZ(const QString &zn);

    // Each adds what is not stored yet and tells whether it did: a Z report is
    // known by its register and number, a document (the Z-report mark and the
    // "нет данных" row too) by its register, Z report and number.
    bool addZReport(const QString &zn, const JournalZReport &report);
    // The document's row, and the rows of its goods lines when the document is new.
    bool addDocument(const QString &zn, qint64 z, const JournalDocument &document);
    // What addDocuments added.
    struct Added {
        qint64 documents = 0, lines = 0;
    };
    // addDocument for each document in turn; on a server in a few statements
    // for the whole list rather than one round trip for each row.
    Added addDocuments(const QString &zn, qint64 z, const QList<JournalDocument> &documents);
    // The "нет данных" row of a Z report whose journal is empty.
    bool addEmptyJournalMark(const QString &zn, qint64 z);

    // Every goods line, document and Z report of the register, in that order;
    // what is deleted before a failure stays deleted.
    void deleteRegisterJournal(const QString &zn);
    // The register's documents numbered `document` and their goods lines.
    void deleteDocument(const QString &zn, qint64 document);
    // One row alone, by its key (Ctrl+Delete in a journal grid).
    enum class Table { ZReports, Documents, Lines };
    void deleteRow(Table table, qint64 id);

private:
    qint64 highest(Statement &query, const QString &zn);

    Database &m_database;
    std::unique_ptr<Statement> m_lastReadZ, m_lastDocument, m_highestZ, m_insertZ, m_insertDocument, m_insertLine;
    // On a server: the documents and lines of a whole journal.
    std::unique_ptr<MultiRowInsert> m_documentRows;
    std::unique_ptr<ServerCopyIn> m_lineRows;
};

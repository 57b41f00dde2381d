#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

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

// The electronic journal of one Z report ("/cgi/ejourn?Z=n"). parse() reads the
// head; readDocuments() the documents above the last stored one and the
// Z-report mark. Both throw AppError on an answer of another shape.
class EjournAnswer {
public:
    static EjournAnswer parse(const QString &answer);

    qint64 z() const { return m_z; }
    // The JSON text of "ejourn"; two characters long for an empty journal.
    QString ejournText() const { return m_ejourn.jsonText(); }
    bool isEmptyJournal() const { return ejournText().size() == 2; }

    struct Documents {
        QList<JournalDocument> documents;     // DI above the last stored document
        std::optional<JournalDocument> mark;  // "Z отчёт", when the last document has "Z1"
    };
    Documents readDocuments(qint64 lastStoredDocument) const;

private:
    qint64 m_z = 0;
    JsonValue m_ejourn;
};

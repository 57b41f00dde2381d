#pragma once

#include "core/Json.h"
#include "db/repositories/JournalRepository.h"

#include <QString>
#include <optional>

// The electronic journal of one Z report ("/cgi/ejourn?Z=n"). parse() reads the
// head; readDocuments() the documents above the last stored one and the
// Z-report mark. Both throw AppError on an answer of another shape.
class EjournAnswer {
public:
    static EjournAnswer parse(const QString &answer);

    qint64 z() const { return m_z; }
    // The JSON text of "ejourn".
    QString ejournText() const { return m_ejourn.jsonText(); }
    // An empty list, however it is written ("[]", "[ ]").
    bool isEmptyJournal() const { return m_ejourn.isArray() && m_ejourn.size() == 0; }

    struct Documents {
        QList<JournalDocument> documents;     // DI above the last stored document
        std::optional<JournalDocument> mark;  // "Z отчёт", when the last document has "Z1"
    };
    Documents readDocuments(qint64 lastStoredDocument) const;

private:
    qint64 m_z = 0;
    JsonValue m_ejourn;
};

class ActivityLog;

// What one Z report's journal answer gives to store, read with the log lines
// of its storing routine ("NO = 0=...=" or "NO > 0 " ... "STOP ejourn ").
struct ZJournal {
    qint64 z = 0;
    bool empty = false; // stored as the "нет данных" row
    EjournAnswer::Documents documents;

    // Throws AppError on an answer of another shape; nothing is then logged past "NO > 0 ".
    static ZJournal read(const QString &answer, qint64 lastStoredDocument, ActivityLog &log);
};

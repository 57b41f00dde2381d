#pragma once

#include "core/Session.h"

#include <QString>
#include <functional>

class TForm2;
struct RegisterTarget;

// The electronic journal reader ("Эл журнал", never visible; the last step of
// the download job): reads the journal of every Z report after the last one
// already read, up to the register's latest, one request per Z report. UI thread.
class JournalReader {
public:
    enum Outcome { Completed, Stopped, LinkFailed, EmptyAnswer };

    // `caption` sets the caption of "Обновить"; `startingNumber` is the text of
    // "С отчёта №".
    JournalReader(CommandContext context, TForm2 &data, std::function<void(const QString &)> caption)
        : m_context(context), m_data(data), m_caption(std::move(caption)) {}

    // Throws AppError when "С отчёта №" is not a number or an answer cannot be
    // stored; the Z report being stored then leaves no row.
    Outcome Button1Click(const QString &startingNumber);

    // The register's latest valid Z report in a fiscal-day answer, 0 when none.
    static qint64 latestZ(const QString &answer);
    // The highest `z` and `di_chek` among the active register's documents (0 when none).
    static qint64 lastReadZ(TForm2 &data);
    static qint64 lastStoredDocument(TForm2 &data);
    // The active register (the current row of qry_zn).
    static RegisterTarget activeRegister(TForm2 &data);

private:
    CommandContext m_context;
    TForm2 &m_data;
    std::function<void(const QString &)> m_caption;
};

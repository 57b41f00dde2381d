#pragma once

#include "GoodsTable.h"

#include <QList>
#include <QString>

// The fiscal days (Z reports) of a register and the electronic journal of each,
// generated from a seed: sale receipts with goods lines, discounts and payments
// of forms 1 to 5, returns, cash in and out, and the Z report itself as the last
// document of each day. The same seed and goods give the same journal.
class FiscalJournal {
public:
    // Documents are numbered on from one day to the next; the Z report document
    // takes a number of its own but carries no "DI".
    FiscalJournal(int zReports, int docsPerZ, quint64 seed, const QList<GoodsTable::Item> &goods);

    int latestZ() const { return int(m_days.size()); }
    // The fiscal-day records with a number above `after`: "{}" when there are none,
    // the bare object when there is one, else a JSON array. -1 asks for all of them.
    QString fiscalDays(int after) const;
    // The journal of Z report n ({"Z":n,"ejourn":[...]}), or an empty text when
    // the register has no such report.
    QString journal(int z) const;

    // The first day's reports are dated from here (seconds since 1970, UTC).
    static constexpr qint64 FirstDay = 1767571200; // 2026-01-05 00:00 UTC

private:
    struct Day {
        QString record;  // the fiscal-day object
        QString journal; // the ejourn answer
    };
    QList<Day> m_days;
};

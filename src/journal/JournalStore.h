#pragma once

#include <QString>

class ActivityLog;
class DataSet;
class TForm2;
struct JournalDocument;

// Stores the register's journal answers through the data sets, for the active
// register (the current row of qry_zn). UI thread only.
class JournalStore {
public:
    JournalStore(TForm2 &data, ActivityLog &log) : m_data(data), m_log(log) {}

    // Inserts into qry_z every Z report of the fiscal-day answer whose number is
    // above `highestStoredZ`. On a broken answer the Z reports posted before it stay.
    void ParseComplJson_Z(const QString &answer, qint64 highestStoredZ);
    // Inserts into qry_ch and qry_pr the documents of one Z report above
    // `lastStoredDocument`, their goods lines and the Z-report mark, all in one
    // transaction: a broken answer leaves nothing of that Z report, so the next
    // download reads it again.
    void ParseEjourn_Z(const QString &answer, qint64 lastStoredDocument);

private:
    static void insertDocument(DataSet &ch, DataSet &pr, const JournalDocument &doc, qint64 z, const QString &zn);

    TForm2 &m_data;
    ActivityLog &m_log;
};

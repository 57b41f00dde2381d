#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// One goods of a write as the history keeps it (tb_write_pr): a row per field
// the write changed, with the register's value before and the value sent (a new
// goods has no value before); one row without a field for a goods sent as the
// register already held it.
struct WriteHistoryLine {
    QString code;
    QString name;
    QString state; // "новый", "изменён", "без изменений"
    QString field; // the register's key ("Price"); empty on a goods line without a change
    QString oldValue;
    QString newValue;
    QString refused; // the field the register refused the goods for, empty when it took it
};

// One write of a register's goods table (tb_write).
struct WriteHistoryEntry {
    qint64 id = 0;
    QString zn;
    QDateTime moment;
    QString source;           // the goods file's name, or "таблица" for the window's grid
    bool changedOnly = false; // only the new and changed goods were sent
    int sent = 0;             // goods sent
    int unchanged = 0;        // goods that were the same on the register
};

// The history of the goods writes. Failures throw DbError.
class WriteHistoryRepository
{
public:
    explicit WriteHistoryRepository(Database &database) : m_database(database) {}

    // Stores a write with its goods in one transaction; returns its id.
    qint64 add(const WriteHistoryEntry &entry, const QList<WriteHistoryLine> &lines);
    // The writes of a register from `from` to `to` (days included; a null date
    // leaves that side open), oldest first.
    QList<WriteHistoryEntry> writes(const QString &zn, const QDate &from = {}, const QDate &to = {}) const;
    // The goods of a write, in the order they were stored.
    QList<WriteHistoryLine> lines(qint64 writeId) const;

private:
    Database &m_database;
};

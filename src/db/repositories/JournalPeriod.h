#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class Database;

// The stored journal of one register, or of every register, over a period of
// days: its Z reports, documents and goods lines, each table in the journal's
// order (register, Z report, document). A row belongs to the period by its own
// date. Values come as stored: the register's sums as text, dates as ISO text.
class JournalPeriod
{
public:
    enum Table { ZReports, Documents, Lines };
    struct Filter {
        QString zn;     // empty: every register
        QDate from, to; // a null date leaves that side open; both days included
    };

    JournalPeriod(Database &database, const Filter &filter) : m_database(database), m_filter(filter) {}

    // The columns each table gives, in their order.
    static const QStringList &fields(Table table);
    // How many rows `read` will give.
    qint64 count(Table table) const;
    // Hands every row to `row` in turn; stops early when it returns false.
    void read(Table table, const std::function<bool(const QVariantList &values)> &row) const;

private:
    QString statement(Table table, const QString &columns, bool ordered) const;
    QVariantMap parameters() const;

    Database &m_database;
    const Filter m_filter;
};

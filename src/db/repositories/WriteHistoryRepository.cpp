/*
 * Stores the history of goods writes in two tables and reads it back: one tb_write row per write
 * and, under its id, one tb_write_pr row per goods line. add inserts the write first and uses the
 * id from its RETURNING clause as the key of every line, all inside one transaction. writes lists
 * a register's writes within optional day bounds, and lines gives the rows of one write by that
 * id. Every text column is read through textAt, so a NULL column comes back as an empty string.
 */
#include "db/repositories/WriteHistoryRepository.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace
{
QString textAt(const Statement &query, int column)
{
    return query.value(column).toString();
}

// A day's first second as the ISO text the dates are stored in; null for a null day.
QVariant dayStart(const QDate &day)
{
    // The text is compared with data_write as text, so it follows the yyyy-MM-dd HH:mm:ss layout
    // that writes parses back.
    return day.isValid() ? QVariant(day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")) : QVariant();
}
} // namespace

qint64 WriteHistoryRepository::add(const WriteHistoryEntry &entry, const QList<WriteHistoryLine> &lines)
{
    Transaction transaction(m_database);
    Statement write(m_database,
                    QStringLiteral("INSERT INTO tb_write (zn, data_write, source, changed_only, sent, unchanged)"
                                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING id_write"));
    write.bindAt(1, entry.zn);
    write.bindAt(2, entry.moment);
    write.bindAt(3, entry.source);
    write.bindAt(4, qint64(entry.changedOnly));
    write.bindAt(5, qint64(entry.sent));
    write.bindAt(6, qint64(entry.unchanged));
    // When the insert returns no row, the id stays 0; the lines below are then stored under 0, and
    // add returns 0.
    const qint64 id = write.step() ? write.integer(0) : 0;
    write.reset();

    Statement line(m_database,
                   QStringLiteral("INSERT INTO tb_write_pr (id_write, code_pr, name_pr, state, field, old_value,"
                                  " new_value, refused) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    for (const WriteHistoryLine &l : lines) {
        // Resetting before each binding lets one prepared statement be bound and run again for
        // every goods line.
        line.reset();
        line.bindAt(1, id);
        line.bindAt(2, l.code);
        line.bindAt(3, l.name);
        line.bindAt(4, l.state);
        // Empty texts are stored as NULL: a goods line without a field, a new goods without an old value.
        line.bindAt(5, l.field.isEmpty() ? QString() : l.field);
        line.bindAt(6, l.oldValue.isEmpty() ? QString() : l.oldValue);
        line.bindAt(7, l.newValue.isEmpty() ? QString() : l.newValue);
        line.bindAt(8, l.refused.isEmpty() ? QString() : l.refused);
        line.run();
    }
    // Commit is reached only after every line has run, so the write and its lines are committed
    // together.
    transaction.commit();
    return id;
}

QList<WriteHistoryEntry> WriteHistoryRepository::writes(const QString &zn, const QDate &from, const QDate &to) const
{
    // A bound stands only when given: a server cannot tell the type of a
    // parameter that is only tested for NULL.
    QString sql = QStringLiteral("SELECT id_write, zn, data_write, source, changed_only, sent, unchanged FROM tb_write"
                                 " WHERE zn = :zn");
    if (from.isValid())
        sql += QStringLiteral(" AND data_write >= :from");
    if (to.isValid())
        sql += QStringLiteral(" AND data_write < :before");
    Statement query(m_database, sql + QStringLiteral(" ORDER BY data_write, id_write"));
    query.bind({{QStringLiteral("zn"), zn},
                {QStringLiteral("from"), dayStart(from)},
                {QStringLiteral("before"), dayStart(to.isValid() ? to.addDays(1) : to)}});
    QList<WriteHistoryEntry> entries;
    while (query.step()) {
        WriteHistoryEntry e;
        e.id = query.value(0).toLongLong();
        e.zn = textAt(query, 1);
        // A text in any other layout gives an invalid QDateTime rather than an error.
        e.moment = QDateTime::fromString(textAt(query, 2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        e.source = textAt(query, 3);
        e.changedOnly = query.value(4).toLongLong() != 0;
        e.sent = int(query.value(5).toLongLong());
        e.unchanged = int(query.value(6).toLongLong());
        entries.append(e);
    }
    return entries;
}

QList<WriteHistoryLine> WriteHistoryRepository::lines(qint64 writeId) const
{
    Statement query(m_database, QStringLiteral("SELECT code_pr, name_pr, state, field, old_value, new_value, refused"
                                               " FROM tb_write_pr WHERE id_write = ?1 ORDER BY id_write_pr"));
    query.bindAt(1, writeId);
    QList<WriteHistoryLine> lines;
    while (query.step())
        lines.append({textAt(query, 0), textAt(query, 1), textAt(query, 2), textAt(query, 3), textAt(query, 4),
                      textAt(query, 5), textAt(query, 6)});
    return lines;
}

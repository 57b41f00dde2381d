#include "db/repositories/RegisterRepository.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <sqlite3.h>

namespace {
QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
}

// zn, ip, pass and inf as ?1 to ?4.
void bindFields(Statement &statement, const RegisterRow &row)
{
    statement.bindAt(1, row.zn);
    statement.bindAt(2, row.ip);
    statement.bindAt(3, row.pass);
    statement.bindAt(4, row.inf);
}
} // namespace

QList<RegisterRow> RegisterRepository::select(const QString &where, const QString &zn) const
{
    Statement query(m_database.handle(),
                    QStringLiteral("SELECT id_zn, zn, ip, pass, inf FROM tb_zn %1 ORDER BY id_zn").arg(where));
    if (!zn.isNull())
        query.bindAt(1, zn);
    QList<RegisterRow> rows;
    while (query.step()) {
        sqlite3_stmt *s = query.handle();
        rows.append({sqlite3_column_int64(s, 0), columnText(s, 1), columnText(s, 2), columnText(s, 3),
                     columnText(s, 4)});
    }
    return rows;
}

QList<RegisterRow> RegisterRepository::all() const
{
    return select(QString(), QString());
}

std::optional<RegisterRow> RegisterRepository::find(const QString &zn) const
{
    // As the list's grid finds a row: a missing serial reads as the empty one.
    const QList<RegisterRow> rows =
        select(QStringLiteral("WHERE IFNULL(zn, '')=?1"), zn.isNull() ? QStringLiteral("") : zn);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

qint64 RegisterRepository::add(const RegisterRow &row)
{
    Statement insert(m_database.handle(),
                     QStringLiteral("INSERT INTO tb_zn (zn, ip, pass, inf) VALUES (?1, ?2, ?3, ?4)"));
    bindFields(insert, row);
    insert.run();
    return sqlite3_last_insert_rowid(m_database.handle());
}

void RegisterRepository::save(const RegisterRow &row)
{
    Statement update(m_database.handle(),
                     QStringLiteral("UPDATE tb_zn SET zn=?1, ip=?2, pass=?3, inf=?4 WHERE id_zn=?5"));
    bindFields(update, row);
    update.bindAt(5, row.id);
    update.run();
}

void RegisterRepository::remove(qint64 id)
{
    Statement remove(m_database.handle(), QStringLiteral("DELETE FROM tb_zn WHERE id_zn=?1"));
    remove.bindAt(1, id);
    remove.run();
}

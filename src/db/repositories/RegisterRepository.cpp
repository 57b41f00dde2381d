/*
 * Reads and writes tb_zn through positional Statements prepared on each call. select() is the one
 * reader: it puts a where clause into a fixed SELECT, binds zn as ?1 when it is not null, and
 * returns rows by id_zn. all() and find() are its two callers. add() and save() bind the four text
 * fields through bindFields, and save() adds the key as ?5.
 */
#include "db/repositories/RegisterRepository.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace
{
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
    Statement query(m_database,
                    QStringLiteral("SELECT id_zn, zn, ip, pass, inf FROM tb_zn %1 ORDER BY id_zn").arg(where));
    // all() passes a null zn and an empty where, so nothing is bound and every row is read.
    if (!zn.isNull())
        query.bindAt(1, zn);
    QList<RegisterRow> rows;
    while (query.step())
        rows.append({query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4)});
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
        select(QStringLiteral("WHERE COALESCE(zn, '')=?1"), zn.isNull() ? QStringLiteral("") : zn);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

qint64 RegisterRepository::add(const RegisterRow &row)
{
    Statement insert(m_database,
                     QStringLiteral("INSERT INTO tb_zn (zn, ip, pass, inf) VALUES (?1, ?2, ?3, ?4) RETURNING id_zn"));
    bindFields(insert, row);
    // When no row comes back, the id returned is 0.
    if (!insert.step())
        return 0;
    const qint64 id = insert.integer(0);
    insert.run();
    return id;
}

void RegisterRepository::save(const RegisterRow &row)
{
    Statement update(m_database, QStringLiteral("UPDATE tb_zn SET zn=?1, ip=?2, pass=?3, inf=?4 WHERE id_zn=?5"));
    bindFields(update, row);
    update.bindAt(5, row.id);
    update.run();
}

void RegisterRepository::remove(qint64 id)
{
    Statement remove(m_database, QStringLiteral("DELETE FROM tb_zn WHERE id_zn=?1"));
    remove.bindAt(1, id);
    remove.run();
}

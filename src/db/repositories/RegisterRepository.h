#pragma once

#include <QList>
#include <QString>
#include <optional>

class Database;

// One row of the register list (tb_zn).
struct RegisterRow {
    qint64 id = 0; // id_zn
    QString zn;
    QString ip;
    QString pass;
    QString inf; // the register's header lines
};

// The register list of the database (tb_zn) as values, for commands that need no
// grid. Rows come in the order they were added, as the list's grid shows them.
// Failures throw DbError.
class RegisterRepository {
public:
    explicit RegisterRepository(Database &database) : m_database(database) {}

    QList<RegisterRow> all() const;
    // The first row with this serial number.
    std::optional<RegisterRow> find(const QString &zn) const;
    // Adds the row (its id is the new one) and returns its id.
    qint64 add(const RegisterRow &row);
    // Writes every field of the row with row.id.
    void save(const RegisterRow &row);
    void remove(qint64 id);

private:
    QList<RegisterRow> select(const QString &where, const QString &zn) const;

    Database &m_database;
};

/*
 * Binds the register grid to RegisterRepository. registerColumns lays out three visible columns.
 * readAll turns each repository row into a record keyed by its id, and add, save and remove pass a
 * record back through rowOf. Each call opens a fresh RegisterRepository on the shared Database.
 */
#include "app/models/RegisterListModel.h"

#include "db/repositories/RegisterRepository.h"

namespace
{
QList<RecordTableModel::Column> registerColumns()
{
    // The list is sized to ColumnCount and filled by enum index, so the column order follows the
    // Column enum, not the order of the assignments below.
    QList<RecordTableModel::Column> columns(RegisterListModel::ColumnCount);
    columns[RegisterListModel::Serial] = {QStringLiteral("zn"), QStringLiteral("заводской номер"), 181,
                                          Qt::AlignCenter,      RegisterListModel::SerialPrefixes, false};
    // The last flag is set only for the password column.
    columns[RegisterListModel::Password] = {
        QStringLiteral("pass"), QStringLiteral("пароль"), 98, CellAlignment::Right, {}, true};
    columns[RegisterListModel::Address] = {QStringLiteral("ip"), QStringLiteral("ip"), 226, Qt::AlignCenter, {}, false};
    return columns;
}

RegisterRow rowOf(const RecordTableModel::Record &record)
{
    // The "inf" field has no column, but readAll reads it and rowOf writes it back. Saving a
    // record therefore keeps the value that was read. The row order is key, zn, ip, pass, inf,
    // which is not the column order.
    const QVariantMap &v = record.values;
    return {record.key, v.value(QStringLiteral("zn")).toString(), v.value(QStringLiteral("ip")).toString(),
            v.value(QStringLiteral("pass")).toString(), v.value(QStringLiteral("inf")).toString()};
}
} // namespace

const QStringList RegisterListModel::SerialPrefixes = {QStringLiteral("ОН10"), QStringLiteral("ОН20"),
                                                       QStringLiteral("ОН30")};

RegisterListModel::RegisterListModel(Database &database, QObject *parent)
    : RecordTableModel(registerColumns(), parent), m_database(database)
{
}

QList<RecordTableModel::Record> RegisterListModel::readAll()
{
    QList<Record> records;
    for (const RegisterRow &row : RegisterRepository(m_database).all())
        records.append({row.id,
                        {{QStringLiteral("zn"), row.zn},
                         {QStringLiteral("ip"), row.ip},
                         {QStringLiteral("pass"), row.pass},
                         {QStringLiteral("inf"), row.inf}}});
    return records;
}

qint64 RegisterListModel::add(const Record &record)
{
    return RegisterRepository(m_database).add(rowOf(record));
}

void RegisterListModel::save(const Record &record)
{
    RegisterRepository(m_database).save(rowOf(record));
}

void RegisterListModel::remove(const Record &record)
{
    RegisterRepository(m_database).remove(record.key);
}

/*
 * Keeps the active register's serial number in step with the register list model's current row.
 * Row moves and edits of the current row call follow, which emits activeChanged only when the
 * serial number differs, and valuesChanged every time. choose and reload move the model's current
 * row themselves, while target, listed and header read the model directly.
 */
#include "app/main/RegisterSelection.h"

#include "app/models/RegisterListModel.h"

RegisterSelection::RegisterSelection(RegisterListModel &registers, QObject *parent)
    : QObject(parent), m_registers(registers)
{
    // Moving in the register list (grid, navigator) moves the active register.
    connect(&registers, &RecordTableModel::currentRowChanged, this, &RegisterSelection::follow);
    // An edit of the current row can change its serial number, so it goes through follow too;
    // removed rows only change what the lookup lists.
    connect(&registers, &RecordTableModel::currentValuesChanged, this, &RegisterSelection::follow);
    connect(&registers, &QAbstractItemModel::rowsRemoved, this, &RegisterSelection::valuesChanged);
    m_activeZn = registers.text(QStringLiteral("zn"));
}

void RegisterSelection::follow()
{
    // A row being inserted is no register yet.
    if (m_registers.currentRow() >= 0 && m_registers.state() != RecordTableModel::Insert) {
        const QString zn = m_registers.text(QStringLiteral("zn"));
        if (zn != m_activeZn) {
            m_activeZn = zn;
            Q_EMIT activeChanged(zn);
        }
    }
    // This fires even for a row being inserted or an empty list, so whatever shows the values is
    // refreshed anyway.
    Q_EMIT valuesChanged();
}

RegisterTarget RegisterSelection::target() const
{
    return {m_registers.text(QStringLiteral("zn")), m_registers.text(QStringLiteral("ip")),
            m_registers.text(QStringLiteral("pass"))};
}

QList<RegisterTarget> RegisterSelection::listed() const
{
    QList<RegisterTarget> listed;
    for (int row = 0; row < m_registers.rowCount(); ++row)
        if (!(m_registers.state() == RecordTableModel::Insert && row == m_registers.currentRow()))
            listed.append({m_registers.valueAt(row, QStringLiteral("zn")).toString(),
                           m_registers.valueAt(row, QStringLiteral("ip")).toString(),
                           m_registers.valueAt(row, QStringLiteral("pass")).toString()});
    return listed;
}

QString RegisterSelection::header() const
{
    return m_registers.text(QStringLiteral("inf"));
}

void RegisterSelection::choose(const QString &zn)
{
    m_registers.locate(QStringLiteral("zn"), zn);
    if (zn != m_activeZn) {
        m_activeZn = zn;
        Q_EMIT activeChanged(zn);
    }
}

void RegisterSelection::reload()
{
    const QString active = m_activeZn;
    // If the register active before is gone, follow takes up whatever row the reloaded model made
    // current.
    m_registers.reload();
    // Back to the register chosen before, else the first.
    if (!m_registers.locate(QStringLiteral("zn"), active))
        follow();
}

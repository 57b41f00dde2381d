/*
 * Implements the editable model's states over m_rows. Browse is plain viewing; Insert has an empty
 * row appended and current; Edit keeps the current row's old values in m_backup. A move through
 * setCurrentRow, locate or setData first calls checkBrowseMode, which posts a changed row or drops
 * an untouched new one. post writes through add or save, while cancel restores the backup or drops
 * the new row. Every leave of editing emits commitRequested first, so open editors put their text
 * in the row. m_changingRows makes setCurrentRow ignore moves that views make while rows are
 * inserted or removed.
 */
#include "app/models/RecordTableModel.h"

#include "core/AppError.h"

RecordTableModel::RecordTableModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RecordTableModel::reload()
{
    // The key is taken before reading; with no current row or during Insert, the key sought is 0.
    // readAll runs before the reset, so a throw leaves rows, state and edits as they were.
    const qint64 key = m_current >= 0 && m_state != Insert ? m_rows[m_current].key : 0;
    QList<Record> rows = readAll();
    beginResetModel();
    m_rows = std::move(rows);
    m_state = Browse;
    m_modified = false;
    // Falls back to the first row, or -1 when empty; if several rows held the key, the last one
    // would win.
    m_current = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].key == key)
            m_current = r;
    endResetModel();
    Q_EMIT stateChanged(Browse);
    Q_EMIT currentRowChanged(m_current);
    Q_EMIT currentValuesChanged();
}

void RecordTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_state = Browse;
    m_modified = false;
    m_current = -1;
    endResetModel();
    Q_EMIT stateChanged(Browse);
    Q_EMIT currentRowChanged(-1);
    Q_EMIT currentValuesChanged();
}

void RecordTableModel::setCurrentRow(int row)
{
    // Views move their current row while rows come and go; the model decides.
    if (m_changingRows || row < 0 || row >= m_rows.size() || row == m_current)
        return;
    // A post that throws AppError here leaves the current row where it was.
    checkBrowseMode();
    if (row >= m_rows.size()) // a dropped new row was the target
        row = int(m_rows.size()) - 1;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

bool RecordTableModel::locate(const QString &field, const QVariant &value)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        // Compared as text, so 5 and "5" match; the first match wins. The move may post or drop an
        // edited row, and may throw.
        if (m_rows[r].values.value(field).toString() == value.toString()) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

void RecordTableModel::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

void RecordTableModel::insert()
{
    // A failed post throws before any row is added.
    checkBrowseMode();
    // New rows go to the end, where reading the table would put them too.
    const int at = int(m_rows.size());
    // Views that move their current row on rowsInserted are ignored by setCurrentRow while this is
    // set.
    m_changingRows = true;
    beginInsertRows({}, at, at);
    m_rows.append(Record());
    endInsertRows();
    m_changingRows = false;
    m_current = at;
    // Left unmodified, so moving away without typing drops the row instead of posting it.
    m_modified = false;
    setState(Insert);
    Q_EMIT currentRowChanged(at);
}

void RecordTableModel::edit()
{
    if (m_state != Browse)
        return;
    // Calling edit again in Insert or Edit does nothing; with no row it throws.
    if (m_current < 0)
        throw AppError(QStringLiteral("Нет записи для изменения"));
    m_backup = m_rows[m_current];
    m_modified = false;
    setState(Edit);
}

void RecordTableModel::setValue(const QString &field, const QVariant &value)
{
    if (m_state == Browse)
        edit();
    // A typed string goes through fromText, so a subclass can store it as a number; other values
    // are stored as given. In Browse with no current row, edit throws first.
    const QVariant stored = value.typeId() == QMetaType::QString ? fromText(field, value.toString()) : value;
    m_rows[m_current].values.insert(field, stored);
    m_modified = true;
    // Every column showing the field is refreshed.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field == field)
            Q_EMIT dataChanged(index(m_current, c), index(m_current, c));
    Q_EMIT currentValuesChanged();
}

void RecordTableModel::post()
{
    // In Browse only the editors' text is committed; nothing is written.
    Q_EMIT commitRequested();
    if (m_state == Browse)
        return;
    Record &record = m_rows[m_current];
    // The new row takes the key add returns. If add or save throws, the state and m_modified stay,
    // so the row can be corrected and posted again.
    if (m_state == Insert)
        record.key = add(record);
    else
        save(record);
    m_modified = false;
    setState(Browse);
    Q_EMIT currentValuesChanged();
}

void RecordTableModel::cancel()
{
    if (m_state == Insert) {
        // The new row is last, so the previous last row becomes current, or -1 when the table was
        // empty.
        dropRow(m_current);
        m_modified = false;
        setState(Browse);
        Q_EMIT currentRowChanged(m_current);
    } else if (m_state == Edit) {
        // The whole row is refreshed, since any number of fields may have changed.
        m_rows[m_current] = m_backup;
        m_modified = false;
        Q_EMIT dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
        setState(Browse);
        Q_EMIT currentValuesChanged();
    }
}

void RecordTableModel::checkBrowseMode()
{
    Q_EMIT commitRequested();
    // A new row with nothing typed is cancelled, never posted, so empty rows do not reach the
    // table.
    if (m_state == Insert && !m_modified)
        cancel();
    else if (m_state != Browse)
        post();
}

void RecordTableModel::removeCurrent()
{
    // A row being inserted was never written, so dropping it is all there is.
    if (m_state == Insert) {
        cancel();
        return;
    }
    // Edits are abandoned first, so remove gets the row as stored, not as edited.
    if (m_state == Edit)
        cancel();
    if (m_current < 0)
        return;
    // remove runs before the row is dropped; if it throws, the row stays.
    remove(m_rows[m_current]);
    dropRow(m_current);
    Q_EMIT currentRowChanged(m_current);
    Q_EMIT currentValuesChanged();
}

void RecordTableModel::dropRow(int row)
{
    m_changingRows = true;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    m_changingRows = false;
    // The row that took its place, or the new last one.
    m_current = std::min(row, int(m_rows.size()) - 1);
}

QVariant RecordTableModel::value(const QString &field) const
{
    return valueAt(m_current, field);
}

QString RecordTableModel::text(const QString &field) const
{
    return value(field).toString();
}

QVariant RecordTableModel::valueAt(int row, const QString &field) const
{
    return row < 0 || row >= m_rows.size() ? QVariant() : m_rows[row].values.value(field);
}

QVariant RecordTableModel::fromText(const QString &, const QString &text) const
{
    return text;
}

QString RecordTableModel::displayText(const QString &, const QVariant &value) const
{
    return value.toString();
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Column &c = m_columns.at(index.column());
    const QVariant v = m_rows[index.row()].values.value(c.field);
    switch (role) {
    case Qt::DisplayRole:
        // One '*' per character of the value's text, so a null value shows empty.
        if (c.masked)
            return QString(v.toString().size(), QLatin1Char('*'));
        return v.isNull() ? QString() : displayText(c.field, v);
    case Qt::EditRole:
        // Editors get the text they would show, without masking: the editor masks itself.
        return v.isNull() ? QString() : displayText(c.field, v);
    case RawValueRole:
        // Masked values never leave through RawValueRole.
        return c.masked ? QVariant() : v;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).headerData(role);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool RecordTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    if (m_current != index.row())
        setCurrentRow(index.row());
    // The move did not happen, either because rows were changing or because setCurrentRow returned
    // early.
    if (m_current != index.row())
        return false;
    // An editor closed without a change does not start editing.
    if (m_state == Browse && data(index, Qt::EditRole).toString() == value.toString())
        return true;
    setValue(m_columns.at(index.column()).field, value);
    return true;
}

/*
 * Shows a DataSet's fetched rows as a Qt table model, with each model column tied to a data set
 * field index that is looked up by name. Signals from the data set drive the model. A rows reset
 * wraps a model reset and looks up the fields again. A single value change, or a post or cancel,
 * refreshes only cells of the current row. Edits go through setData, which moves the data set to
 * the edited row and passes the value on, so the edit state lives in the data set, not here.
 */
#include "db/DataSetModel.h"

#include "core/Formats.h"
#include "db/DataSet.h"

// An empty column list sets m_allFields, so every lookup rebuilds one column per field of whatever
// the data set holds at that moment.
DataSetModel::DataSetModel(DataSet *dataSet, const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_columns(columns), m_allFields(columns.isEmpty())
{
    resolveFields();
    // Paired with endResetModel on rowsReset; the fields are looked up between the two, so views
    // never see columns out of step with m_fieldIndex.
    connect(dataSet, &DataSet::rowsAboutToReset, this, [this] { beginResetModel(); });
    connect(dataSet, &DataSet::rowsReset, this, [this] {
        resolveFields();
        endResetModel();
    });
    // Several columns may show one field, so each matching column is refreshed; with no current
    // row (-1) nothing is emitted.
    connect(dataSet, &DataSet::fieldValueChanged, this, [this](int field) {
        const int row = m_dataSet->currentRow();
        for (int c = 0; c < int(m_fieldIndex.size()); ++c)
            if (m_fieldIndex[c] == field && row >= 0)
                Q_EMIT dataChanged(index(row, c), index(row, c));
    });
    connect(dataSet, &DataSet::currentValuesChanged, this, [this] {
        const int row = m_dataSet->currentRow();
        if (row >= 0 && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
}

void DataSetModel::resolveFields()
{
    if (m_allFields) {
        m_columns.clear();
        for (int f = 0; f < m_dataSet->fieldCount(); ++f) {
            Column c;
            c.field = m_dataSet->field(f).name;
            m_columns.append(c);
        }
    }
    // m_fieldIndex runs parallel to m_columns; a field missing from the open data set maps to -1,
    // and that column shows nothing and cannot be edited.
    m_fieldIndex.clear();
    for (const Column &c : std::as_const(m_columns))
        m_fieldIndex.push_back(m_dataSet->fieldIndex(c.field));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataSet->rowCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index))
        return {};
    const Column &c = m_columns[index.column()];
    const int field = m_fieldIndex[index.column()];
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // Only the length survives masking: "abc" shows as "***".
        if (c.masked)
            return QString(m_dataSet->valueAt(index.row(), field).toString().size(), QLatin1Char('*'));
        // A column format overrides the field's own, but only for date-times, doubles and 64-bit
        // integers; other types fall through to the field's display text.
        if (!c.displayFormat.isEmpty()) {
            const QVariant v = m_dataSet->valueAt(index.row(), field);
            if (v.isNull())
                return QString();
            if (v.typeId() == QMetaType::QDateTime)
                return Formats::formatDateTime(c.displayFormat, v.toDateTime());
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
                return Formats::formatFloat(c.displayFormat, v.toDouble());
        }
        return m_dataSet->displayTextAt(index.row(), field);
    }
    case Qt::EditRole:
        // Editors get the text they would show, without masking: the editor masks itself.
        return m_dataSet->field(field).type == DataSet::Text ? m_dataSet->valueAt(index.row(), field).toString()
                                                             : m_dataSet->displayTextAt(index.row(), field);
    case RawValueRole:
        // A masked column gives no raw value, so sorting cannot reveal it.
        return c.masked ? QVariant() : m_dataSet->valueAt(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &c = m_columns[section];
    if (role == Qt::DisplayRole)
        return c.title.isEmpty() ? c.field : c.title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_titleAlignment);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int field = m_fieldIndex[index.column()];
    // Editable only when the field resolved, neither the column nor the field is read-only, and
    // the data set has a table and key to write to.
    if (field >= 0 && !m_columns[index.column()].readOnly && !m_dataSet->field(field).readOnly &&
        m_dataSet->canModify())
        result |= Qt::ItemIsEditable;
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = m_fieldIndex[index.column()];
    // When the data set refuses the move, the value is dropped and false is returned.
    if (m_dataSet->currentRow() != index.row() && !m_dataSet->setCurrentRow(index.row()))
        return false;
    // An editor closed without a change does not start editing.
    if (m_dataSet->state() == DataSet::Browse && data(index, Qt::EditRole).toString() == value.toString())
        return true;
    // The name is passed because setValue takes field names, while m_fieldIndex holds indices.
    m_dataSet->setValue(m_dataSet->field(field).name, value);
    return true;
}

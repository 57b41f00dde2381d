/*
 * A combo box listing the key field of a data set's rows. It rebuilds its items on a reset or a
 * value change, and keeps the chosen key across rebuilds.
 */
#include "app/widgets/DBLookupComboBox.h"

#include "db/DataSet.h"

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_key = itemText(index);
        Q_EMIT keyChosen(m_key);
    });
}

void DBLookupComboBox::setListSource(DataSet *list, const QString &keyField)
{
    m_list = list;
    m_keyField = keyField;
    connect(list, &DataSet::rowsReset, this, &DBLookupComboBox::reloadItems);
    connect(list, &DataSet::currentValuesChanged, this, &DBLookupComboBox::reloadItems);
    reloadItems();
}

void DBLookupComboBox::setKeyValue(const QString &key)
{
    m_key = key;
    // An unknown key gives index -1 (nothing selected), but `m_key` is kept, so a later reload
    // selects it once the key appears.
    setCurrentIndex(findText(key, Qt::MatchExactly));
}

// The list holds the keys of the stored rows, in the order of the list's rows.
void DBLookupComboBox::reloadItems()
{
    QStringList keys;
    const int field = m_list->fieldIndex(m_keyField);
    // An unknown key field (index -1) stops the loop at once and gives an empty list.
    for (int row = 0; field >= 0 && row < m_list->rowCount(); ++row)
        if (!(m_list->state() == DataSet::Insert && row == m_list->currentRow()))
            keys.append(m_list->valueAt(row, field).toString());
    // Blocks the box's signals while it is cleared and refilled, so rebuilding does not look like
    // a change of selection.
    const QSignalBlocker blocker(this);
    clear();
    addItems(keys);
    setCurrentIndex(findText(m_key, Qt::MatchExactly));
}

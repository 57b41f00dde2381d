/*
 * The link between one field of a data set's current row and a widget. It calls the widget's show
 * function on row, value or reset changes, and writes user text with setValue(), guarded by
 * `m_writing`.
 */
#include "app/widgets/DataFieldLink.h"

#include "db/DataSet.h"

DataFieldLink::DataFieldLink(std::function<void(const QString &)> show, QObject *parent)
    : QObject(parent), m_show(std::move(show))
{
}

void DataFieldLink::setField(DataSet *dataSet, const QString &field)
{
    // Drops the previous data set's connections, so its signals no longer refresh this widget.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    m_field = field;
    connect(dataSet, &DataSet::currentRowChanged, this, &DataFieldLink::refresh);
    connect(dataSet, &DataSet::currentValuesChanged, this, &DataFieldLink::refresh);
    connect(dataSet, &DataSet::rowsReset, this, &DataFieldLink::refresh);
    connect(dataSet, &DataSet::fieldValueChanged, this, [this](int index) {
        // A change caused by write() itself is not shown back, so the widget's text and cursor are
        // not replaced while the user types.
        if (index == m_dataSet->fieldIndex(m_field) && !m_writing)
            refresh();
    });
    refresh();
}

QString DataFieldLink::text() const
{
    return m_dataSet ? m_dataSet->text(m_field) : QString();
}

bool DataFieldLink::write(const QString &text)
{
    if (!m_dataSet || m_dataSet->currentRow() < 0)
        return false;
    // In Browse, text equal to the stored value is not written, so no edit of the row starts.
    if (m_dataSet->state() == DataSet::Browse && m_dataSet->text(m_field) == text)
        return true;
    m_writing = true;
    try {
        m_dataSet->setValue(m_field, text);
    } catch (...) {
        // The flag is reset before rethrowing, so later changes still refresh.
        m_writing = false;
        throw;
    }
    m_writing = false;
    return true;
}

void DataFieldLink::refresh()
{
    m_show(text());
}

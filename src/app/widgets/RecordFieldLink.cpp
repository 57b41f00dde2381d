/*
 * Connects one field of a RecordTableModel's current row to a display callback. refresh passes the
 * stored text to m_show on a row change, a reset, or a value change. write pushes the user's text
 * back through setValue, and m_writing stops that write from echoing back to the widget.
 */
#include "app/widgets/RecordFieldLink.h"

#include "app/models/RecordTableModel.h"

RecordFieldLink::RecordFieldLink(std::function<void(const QString &)> show, QObject *parent)
    : QObject(parent), m_show(std::move(show))
{
}

void RecordFieldLink::setField(RecordTableModel *model, const QString &field)
{
    // Old connections are dropped so a previous model no longer calls refresh.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_field = field;
    connect(model, &RecordTableModel::currentRowChanged, this, &RecordFieldLink::refresh);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordFieldLink::refresh);
    connect(model, &RecordTableModel::currentValuesChanged, this, [this] {
        if (!m_writing)
            refresh();
    });
    refresh();
}

QString RecordFieldLink::text() const
{
    return m_model ? m_model->text(m_field) : QString();
}

bool RecordFieldLink::write(const QString &text)
{
    if (!m_model || m_model->currentRow() < 0)
        return false;
    // Unchanged text while browsing is not written, so no edit of the row starts.
    if (m_model->state() == RecordTableModel::Browse && m_model->text(m_field) == text)
        return true;
    m_writing = true;
    // The flag is reset even when setValue throws, so later value changes still refresh.
    try {
        m_model->setValue(m_field, text);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    return true;
}

void RecordFieldLink::refresh()
{
    m_show(text());
}

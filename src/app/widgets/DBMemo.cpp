/*
 * A plain text edit bound through a DataFieldLink. `m_showing` separates the text set by show()
 * from text the user types, since textChanged fires for both.
 */
#include "app/widgets/DBMemo.h"

#include "app/widgets/DataFieldLink.h"

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent), m_link(new DataFieldLink([this](const QString &text) { show(text); }, this))
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing && !isReadOnly() && !m_link->write(toPlainText()))
            show(QString());
    });
}

void DBMemo::setDataField(DataSet *dataSet, const QString &field)
{
    m_link->setField(dataSet, field);
}

void DBMemo::show(const QString &text)
{
    // Equal text is skipped, so the cursor is not reset and no textChanged fires.
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

/*
 * A line edit that shows a data set field through a DataFieldLink and writes what the user types
 * back into it.
 */
#include "app/widgets/DBEdit.h"

#include "app/widgets/DataFieldLink.h"

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent), m_link(new DataFieldLink([this](const QString &text) { setText(text); }, this))
{
    // textEdited fires only for typing, not for setText(), so showing a value never writes it
    // back. A write refused for lack of a row clears the edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!isReadOnly() && !m_link->write(text))
            setText(QString());
    });
}

void DBEdit::setDataField(DataSet *dataSet, const QString &field)
{
    m_link->setField(dataSet, field);
}

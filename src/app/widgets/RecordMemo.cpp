/*
 * Keeps a plain-text editor and one model field in step through a RecordFieldLink: the link pushes
 * field text in through show(), typed text goes back through write(), and m_showing keeps show()'s
 * own setPlainText from being written back.
 */
#include "app/widgets/RecordMemo.h"

#include "app/widgets/RecordFieldLink.h"

RecordMemo::RecordMemo(QWidget *parent)
    : QPlainTextEdit(parent), m_link(new RecordFieldLink([this](const QString &text) { show(text); }, this))
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // A write the link refuses empties the editor.
        if (!m_showing && !isReadOnly() && !m_link->write(toPlainText()))
            show(QString());
    });
}

void RecordMemo::setField(RecordTableModel *model, const QString &field)
{
    m_link->setField(model, field);
}

void RecordMemo::show(const QString &text)
{
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

#pragma once

#include <QPlainTextEdit>

class RecordFieldLink;
class RecordTableModel;

// A multi-line text showing one field of a record model's current row;
// unless read-only, typing edits the row.
class RecordMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit RecordMemo(QWidget *parent = nullptr);
    void setField(RecordTableModel *model, const QString &field);

private:
    void show(const QString &text);

    RecordFieldLink *m_link;
    bool m_showing = false;
};

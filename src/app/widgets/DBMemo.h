#pragma once

#include <QPlainTextEdit>

class DataFieldLink;
class DataSet;

// A multi-line text showing one field of a data set's current row; unless
// read-only, typing edits the row.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void setDataField(DataSet *dataSet, const QString &field);

private:
    void show(const QString &text);

    DataFieldLink *m_link;
    bool m_showing = false;
};

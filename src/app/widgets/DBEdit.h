#pragma once

#include <QLineEdit>

class DataFieldLink;
class DataSet;

// A line edit showing one field of a data set's current row; unless read-only,
// typing edits the row.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setDataField(DataSet *dataSet, const QString &field);

private:
    DataFieldLink *m_link;
};

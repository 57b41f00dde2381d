#pragma once

#include <QObject>
#include <QString>
#include <functional>

class DataSet;

// Ties one field of a data set's current row to an editing widget: tells the
// widget when the value to show changed, and writes the user's text back
// (starting an edit of the row). Shared by the data-bound edit and memo.
class DataFieldLink : public QObject
{
    Q_OBJECT
public:
    DataFieldLink(std::function<void(const QString &)> show, QObject *parent);

    void setField(DataSet *dataSet, const QString &field);
    DataSet *dataSet() const { return m_dataSet; }
    QString field() const { return m_field; }
    // The value as stored, empty when there is no current row.
    QString text() const;
    // Writes the user's text into the current row; false when there is no row.
    bool write(const QString &text);

private:
    void refresh();

    std::function<void(const QString &)> m_show;
    DataSet *m_dataSet = nullptr;
    QString m_field;
    bool m_writing = false;
};

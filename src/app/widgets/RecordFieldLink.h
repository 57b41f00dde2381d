#pragma once

#include <QObject>
#include <QString>
#include <functional>

class RecordTableModel;

// Ties one field of a record model's current row to an editing widget: tells
// the widget when the value to show changed, and writes the user's text back
// (starting an edit of the row).
class RecordFieldLink : public QObject
{
    Q_OBJECT
public:
    RecordFieldLink(std::function<void(const QString &)> show, QObject *parent);

    void setField(RecordTableModel *model, const QString &field);
    QString field() const { return m_field; }
    // The value as stored, empty when there is no current row.
    QString text() const;
    // Writes the user's text into the current row; false when there is no row.
    bool write(const QString &text);

private:
    void refresh();

    std::function<void(const QString &)> m_show;
    RecordTableModel *m_model = nullptr;
    QString m_field;
    bool m_writing = false;
};

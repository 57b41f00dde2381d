#pragma once

#include <QComboBox>

class DataSet;

// A drop-down list of the key field of a data set's rows. It shows the key
// value it is given and reports the key the user chooses; what a choice moves
// is up to whoever listens.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);

    void setListSource(DataSet *list, const QString &keyField);
    void setKeyValue(const QString &key);
    QString keyValue() const { return m_key; }

Q_SIGNALS:
    void keyChosen(const QString &key);

private:
    void reloadItems();

    DataSet *m_list = nullptr;
    QString m_keyField;
    QString m_key;
};

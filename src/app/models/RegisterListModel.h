#pragma once

#include "app/models/RecordTableModel.h"

class Database;

// The register list (tb_zn) as the register grid edits it, through
// RegisterRepository. Its current row is the active register (RegisterSelection).
class RegisterListModel : public RecordTableModel
{
    Q_OBJECT
public:
    enum Column { Serial, Password, Address, ColumnCount };
    // Serial-number prefixes offered in the serial cell, one per register family.
    static const QStringList SerialPrefixes;

    explicit RegisterListModel(Database &database, QObject *parent = nullptr);

protected:
    QList<Record> readAll() override;
    qint64 add(const Record &record) override;
    void save(const Record &record) override;
    void remove(const Record &record) override;

private:
    Database &m_database;
};

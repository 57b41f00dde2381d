#pragma once

#include "app/models/RecordTableModel.h"

class Database;

// The abbreviation table (tb_k) as the codes tab edits it, through
// ReferenceRepository: goods name (hidden), abbreviation, UKT ZED code.
class AbbreviationsModel : public RecordTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Abbreviation, Code, ColumnCount };
    explicit AbbreviationsModel(Database &database, QObject *parent = nullptr);

protected:
    QList<Record> readAll() override;
    qint64 add(const Record &record) override;
    void save(const Record &record) override;
    void remove(const Record &record) override;
    QVariant fromText(const QString &field, const QString &text) const override;

private:
    Database &m_database;
};

// The UKT ZED codes offered for choice (tb_kf), shown as typed.
class UktZedCodesModel : public RecordTableModel
{
    Q_OBJECT
public:
    enum Column { Code, ColumnCount };
    explicit UktZedCodesModel(Database &database, QObject *parent = nullptr);

protected:
    QList<Record> readAll() override;
    qint64 add(const Record &record) override;
    void save(const Record &record) override;
    void remove(const Record &record) override;
    QVariant fromText(const QString &field, const QString &text) const override;

private:
    Database &m_database;
};

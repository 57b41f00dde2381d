#pragma once

#include "db/RowQuery.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;

// The reference tables: goods-group abbreviations with their UKT ZED codes
// (tb_k), the UKT ZED codes offered for choice (tb_kf) and the goods types
// (tb_type). Codes read as text in their shortest form ("2203000000").
// Failures throw DbError.
class ReferenceRepository
{
public:
    explicit ReferenceRepository(Database &database) : m_database(database) {}

    // tb_k by goods name; rows of one name as stored.
    static RowQuery abbreviations();
    // tb_kf as stored.
    static RowQuery codes();

    // What "УКТ ЗЕТ" applies: (abbreviation, code) of every tb_k row, in the order of abbreviations().
    QList<QPair<QString, QString>> uktZedRecords() const;
    // The pick lists: every goods type, every UKT ZED code.
    QStringList goodsTypes() const;
    QStringList uktZedCodes() const;

private:
    QStringList column(const RowQuery &query, const QString &field) const;

    Database &m_database;
};

#pragma once

#include "db/RowQuery.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Database;

// One row of tb_k: a goods name as sold, its group abbreviation and UKT ZED code.
struct AbbreviationRow {
    qint64 id = 0;
    QString name;
    QString type;
    QString kf; // null when none
};

// One row of tb_kf.
struct UktZedCodeRow {
    qint64 id = 0;
    QString kf; // null when none
};

// The reference tables: goods-group abbreviations with their UKT ZED codes
// (tb_k), the UKT ZED codes offered for choice (tb_kf) and the goods types
// (tb_type). UKT ZED codes are text, kept with every digit as typed
// ("0401201100"); a code stored as a number by an older build reads as its
// decimal text. Failures throw DbError.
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

    // The rows of the tables, and their editing; add returns the new row's id.
    QList<AbbreviationRow> abbreviationRows() const;
    qint64 add(const AbbreviationRow &row);
    void save(const AbbreviationRow &row);
    void removeAbbreviation(qint64 id);
    QList<UktZedCodeRow> codeRows() const;
    qint64 add(const UktZedCodeRow &row);
    void save(const UktZedCodeRow &row);
    void removeCode(qint64 id);

private:
    QStringList column(const RowQuery &query, const QString &field) const;
    // Runs an INSERT … RETURNING key; the new row's key.
    qint64 inserted(const QString &sql, const QVariantMap &values);

    Database &m_database;
};

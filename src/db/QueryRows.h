#pragma once

#include "db/RowQuery.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Database;
class Statement;

// The rows a query returned, kept by column: numbers in vectors of their type,
// texts in large shared chunks, so that a million sales lines stay small.
// Values come back typed as the fields say: qint64, double, QString, QDateTime
// (read from local ISO text), or null. Field names are case-insensitive
// ("Z" and "z" are one field). Failures of the database throw DbError.
class QueryRows
{
public:
    using Type = RowQuery::Type;
    using Field = RowQuery::Field;

    QueryRows();
    ~QueryRows();
    QueryRows(QueryRows &&) noexcept;
    QueryRows &operator=(QueryRows &&) noexcept;

    // Every row of the query.
    static QueryRows read(Database &database, const RowQuery &query);
    // The rows of a keyed query whose keys are `keys` (read with KeyLists), in
    // the order of `keys`.
    static QueryRows readPage(Database &database, const RowQuery &query, const qint64 *keys, qsizetype count);

    const QList<Field> &fields() const;
    int fieldCount() const;
    int fieldIndex(const QString &name) const; // -1 when absent
    qsizetype rowCount() const;

    QVariant value(qsizetype row, int field) const;
    QVariant value(qsizetype row, const QString &field) const;
    // As stored: numbers in their shortest form, date-times as ISO text.
    QString text(qsizetype row, const QString &field) const;
    // With the field's display format: what a grid shows.
    QString displayText(qsizetype row, int field) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

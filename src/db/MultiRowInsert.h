#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

class Database;
class Statement;

// An INSERT of many rows in few statements, for the database server, where
// every statement costs a round trip: the rows go in batches of up to
// `batchRows` rows per statement, their values bound, never pasted into the
// text. Each batch size's statement is prepared once and run for every batch
// of that size.
class MultiRowInsert
{
public:
    using Value = std::variant<qint64, double, QString, QDateTime>;

    // `head` names the table and its columns ("INSERT INTO t (a, b)"), `tail`
    // follows the rows ("ON CONFLICT DO NOTHING RETURNING a"); `columns` is the
    // number of values of a row.
    MultiRowInsert(Database &database, const QString &head, int columns, const QString &tail, int batchRows);
    ~MultiRowInsert();
    MultiRowInsert(const MultiRowInsert &) = delete;
    MultiRowInsert &operator=(const MultiRowInsert &) = delete;

    // The next value of the row being added; a null text or an invalid
    // date-time is NULL.
    template <typename T> void add(const T &value) { m_values.emplace_back(value); }
    // Inserts the rows added since the last run; `returned` sees each row the
    // statements return. The number of rows inserted.
    qint64 run(const std::function<void(const Statement &)> &returned = {});

private:
    qint64 runBatch(Statement &statement, size_t first, size_t rows,
                    const std::function<void(const Statement &)> &returned);
    QString sql(int rows) const;

    Database &m_database;
    const QString m_head, m_tail;
    const int m_columns, m_batchRows;
    std::map<int, std::unique_ptr<Statement>> m_statements; // by rows per statement
    std::vector<Value> m_values;
};

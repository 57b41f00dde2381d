/*
 * Builds multi-row INSERT texts with one placeholder per value and runs the collected values
 * through them in batches. run() picks batch sizes, takes or prepares each size's statement from
 * m_statements, and runBatch binds that batch's slice of m_values, steps it and resets it. The
 * values are emptied after every run, so values added afterwards start a new set of rows.
 */
#include "db/MultiRowInsert.h"

#include "db/Statement.h"

#include <bit>

MultiRowInsert::MultiRowInsert(Database &database, const QString &head, int columns, const QString &tail, int batchRows)
    : m_database(database), m_head(head), m_tail(tail), m_columns(columns), m_batchRows(batchRows)
{
}

MultiRowInsert::~MultiRowInsert() = default;

// For 2 columns and 3 rows the text is the head, then " VALUES (?, ?),(?, ?),(?, ?) ", then the
// tail; the reserve sizes the buffer for all rows at once.
QString MultiRowInsert::sql(int rows) const
{
    QString row = QStringLiteral("(?");
    for (int column = 1; column < m_columns; ++column)
        row += QStringLiteral(", ?");
    row += u')';
    QString text = m_head + QStringLiteral(" VALUES ");
    text.reserve(text.size() + rows * (row.size() + 1) + m_tail.size() + 1);
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            text += u',';
        text += row;
    }
    return text + u' ' + m_tail;
}

qint64 MultiRowInsert::runBatch(Statement &statement, size_t first, size_t rows,
                                const std::function<void(const Statement &)> &returned)
{
    // The reset runs even when binding or stepping throws, so the cached statement can be bound
    // again for the next batch.
    struct ResetAfterRun {
        Statement &statement;
        ~ResetAfterRun() { statement.reset(); }
    } reset{statement};
    const size_t columns = size_t(m_columns);
    for (size_t i = 0; i < rows * columns; ++i)
        std::visit([&](const auto &value) { statement.bindAt(int(i + 1), value); }, m_values[first * columns + i]);
    while (statement.step())
        if (returned)
            returned(statement);
    return statement.changes();
}

qint64 MultiRowInsert::run(const std::function<void(const Statement &)> &returned)
{
    const size_t rowCount = m_values.size() / size_t(m_columns);
    // Also after a failure: the next run starts with no rows.
    struct ClearAfterRun {
        std::vector<Value> &values;
        ~ClearAfterRun() { values.clear(); }
    } clear{m_values};
    qint64 inserted = 0;
    // Full batches, then what is left in batches of the powers of two below:
    // every statement is one of a few, each prepared once, however many rows
    // come.
    size_t first = 0;
    // With batchRows 100 and 250 rows there are two batches of 100, then the sizes 64, 32, 16, 8,
    // 4 and 2 are tried: batches of 32, 16 and 2 rows run, and the loop stops once no row is left;
    // a size that takes no batch prepares no statement.
    for (int rows = m_batchRows; rows > 0 && first<rowCount; rows = rows> 1 ? std::bit_floor(unsigned(rows - 1)) : 0) {
        std::unique_ptr<Statement> &statement = m_statements[rows];
        for (; rowCount - first >= size_t(rows); first += size_t(rows)) {
            if (!statement)
                statement = std::make_unique<Statement>(m_database, sql(rows));
            inserted += runBatch(*statement, first, size_t(rows), returned);
        }
    }
    return inserted;
}

/*
 * Reads the journal tables tb_z, tb_ch and tb_pr for an optional register number and date range.
 * statement builds one SELECT per table whose filters are switched off by NULL parameters,
 * parameters supplies only the filters that are set, and count and read run the query through
 * Statement. The Table value indexes both the table texts and the field lists, so the entries of
 * both arrays must follow the same order.
 */
#include "db/JournalPeriod.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace
{
struct TableText {
    const char *table;
    const char *dateField;
    const char *order;
};

const TableText &textOf(JournalPeriod::Table table)
{
    static const TableText texts[] = {
        {"tb_z", "data_z", "zn, z, id_zn"},
        {"tb_ch", "data_ch", "zn, z, di_chek, id_ch"},
        {"tb_pr", "data_pr", "zn, di_chek, pr"},
    };
    return texts[table];
}
} // namespace

const QStringList &JournalPeriod::fields(Table table)
{
    static const QStringList all[] = {
        {"zn", "z", "data_z", "NChk", "NRet", "STax0", "STax1", "STax2", "STax3", "STax4", "SRet0", "SRet1", "SRet2",
         "SRet3", "SRet4"},
        {"zn", "z", "di_chek", "data_ch", "type_ch", "sum_ch", "sum_ch2", "sum_ch3", "sum_ch4", "sum_ch5", "sum_disc"},
        {"zn", "di_chek", "data_pr", "code_pr", "name_pr", "tax_pr", "price_pr", "qty_pr", "sum_pr"},
    };
    return all[table];
}

// Dates are ISO text, so a day's bounds compare as text: from its first
// second up to, not including, the next day.
QString JournalPeriod::statement(Table table, const QString &columns, bool ordered) const
{
    const TableText &text = textOf(table);
    const QString date = QString::fromLatin1(text.dateField);
    // Each condition holds when its parameter is NULL, so a filter with nothing set reads every
    // row of the table.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE (:zn IS NULL OR zn = :zn)"
                                 " AND (:from IS NULL OR %3 >= :from) AND (:before IS NULL OR %3 < :before)")
                      .arg(columns, QString::fromLatin1(text.table), date);
    if (ordered)
        sql += QStringLiteral(" ORDER BY ") + QString::fromLatin1(text.order);
    return sql;
}

QVariantMap JournalPeriod::parameters() const
{
    QVariantMap params;
    if (!m_filter.zn.isEmpty())
        params.insert(QStringLiteral("zn"), m_filter.zn);
    if (m_filter.from.isValid())
        params.insert(QStringLiteral("from"), m_filter.from.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
    if (m_filter.to.isValid())
        params.insert(QStringLiteral("before"),
                      m_filter.to.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
    return params;
}

qint64 JournalPeriod::count(Table table) const
{
    Statement query(m_database.handle(), statement(table, QStringLiteral("count(*)"), false));
    query.bind(parameters());
    // A query that yields no row gives 0.
    return query.step() ? query.value(0).toLongLong() : 0;
}

void JournalPeriod::read(Table table, const std::function<bool(const QVariantList &)> &row) const
{
    const QStringList &names = fields(table);
    Statement query(m_database.handle(), statement(table, names.join(QStringLiteral(", ")), true));
    query.bind(parameters());
    QVariantList values(names.size());
    while (query.step()) {
        for (int i = 0; i < names.size(); ++i)
            values[i] = query.value(i);
        // A false from the callback stops the reading at once; the same values list is refilled
        // for each row.
        if (!row(values))
            return;
    }
}

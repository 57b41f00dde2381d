/*
 * Holds the sales panel's filter over goods lines (tb_pr) and turns it into a RowQuery. apply()
 * builds the where clause and its named values from a Panel through condition(), and records
 * whether that worked. sortBy() checks the field against the known columns. rows() joins the
 * stored filter with the register, the name filter and the sort. A failed apply leaves the query
 * closed, and a closed query reads no rows.
 */
#include "db/repositories/SalesQuery.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "db/repositories/JournalQueries.h"

#include <QStringList>

#include <algorithm>

namespace
{
const QString AnyTax = QStringLiteral("все");
const QString ListName = QStringLiteral("qry_rep");

// The columns of tb_pr, as they may be named in a sort.
QString columnOfLines(const QString &field)
{
    // Fields are matched without regard to case and returned in this spelling, so a sort can only
    // name these columns; an unknown field gives an empty text.
    static const QStringList columns = {
        QStringLiteral("pr"),      QStringLiteral("di_pr"),   QStringLiteral("di_chek"), QStringLiteral("data_pr"),
        QStringLiteral("code_pr"), QStringLiteral("name_pr"), QStringLiteral("qty_pr"),  QStringLiteral("price_pr"),
        QStringLiteral("sum_pr"),  QStringLiteral("tax_pr"),  QStringLiteral("zn")};
    for (const QString &column : columns)
        if (column.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    return {};
}
} // namespace

bool SalesQuery::condition(const Panel &panel, QString *where, QVariantMap *values)
{
    QString s = QStringLiteral("data_pr BETWEEN :datN AND :datK");
    QVariantMap p{{QStringLiteral("datN"), panel.from}, {QStringLiteral("datK"), panel.to}};
    if (panel.tax != AnyTax) {
        s += QStringLiteral(" AND tax_pr = :tax");
        p.insert(QStringLiteral("tax"), panel.tax);
    }
    if (!panel.codeFrom.isEmpty() && !panel.codeTo.isEmpty()) {
        bool okFrom = false, okTo = false;
        const double from = Formats::toDouble(panel.codeFrom, &okFrom);
        const double to = Formats::toDouble(panel.codeTo, &okTo);
        // If either code is not a number, the whole condition is refused and *where and *values
        // are left untouched.
        if (!okFrom || !okTo)
            return false;
        // The boxes may be filled either way round: the smaller code is the lower bound.
        s += QStringLiteral(" AND di_pr BETWEEN :codeN AND :codeK");
        // For example, codes 500 and 100 bind codeN 100 and codeK 500. When only one box is
        // filled, no code range is added.
        p.insert(QStringLiteral("codeN"), std::min(from, to));
        p.insert(QStringLiteral("codeK"), std::max(from, to));
    }
    // :zn is bound later, in rows(); lines with a NULL di_pr never match.
    s += QStringLiteral(" AND zn=:zn AND di_pr IS NOT NULL");
    *where = s;
    *values = p;
    return true;
}

bool SalesQuery::apply(const Panel &panel)
{
    // A new filter drops any earlier sort, even when the filter is refused.
    m_sortField.clear();
    QString where;
    QVariantMap values;
    m_open = condition(panel, &where, &values);
    if (!m_open)
        return false;
    m_where = where;
    m_values = values;
    return true;
}

void SalesQuery::reopen()
{
    // Only a closed query is reset: every member goes back to its default except the name filter.
    if (m_open)
        return;
    const QString name = m_name;
    *this = SalesQuery();
    m_name = name;
}

void SalesQuery::sortBy(const QString &field, bool descending)
{
    if (!m_open)
        throw AppError(QStringLiteral("Набор данных %1 закрыт").arg(ListName));
    const QString column = columnOfLines(field);
    if (column.isEmpty())
        throw AppError(QStringLiteral("Нет поля %1 в наборе данных %2").arg(field, ListName));
    m_sortField = column;
    m_descending = descending;
}

RowQuery SalesQuery::rows(const QString &zn) const
{
    RowQuery q;
    q.table = QStringLiteral("tb_pr");
    q.key = QStringLiteral("pr");
    q.fields = JournalQueries::goodsLineFields();
    if (!m_open) {
        // A condition that is never true keeps the table and fields but reads no rows.
        q.where = QStringLiteral("1 = 0");
        return q;
    }
    q.where = m_where;
    q.values = m_values;
    // A null zn binds NULL, and zn=NULL matches no line.
    q.values.insert(QStringLiteral("zn"), zn.isNull() ? QVariant() : QVariant(zn));
    if (!m_name.isEmpty()) {
        q.where += QStringLiteral(" AND contains_text(name_pr, :name)");
        q.values.insert(QStringLiteral("name"), m_name);
    }
    // The stored order is the register's lines by document, then as stored.
    q.orderBy = QStringLiteral("di_chek, pr");
    q.sortField = m_sortField;
    q.sortDescending = m_descending;
    return q;
}

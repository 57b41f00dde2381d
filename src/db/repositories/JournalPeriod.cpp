#include "db/repositories/JournalPeriod.h"

#include "db/Database.h"
#include "db/Statement.h"

using namespace Qt::StringLiterals;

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
        {u"zn"_s, u"z"_s, u"data_z"_s, u"NChk"_s, u"NRet"_s, u"STax0"_s, u"STax1"_s, u"STax2"_s, u"STax3"_s, u"STax4"_s,
         u"SRet0"_s, u"SRet1"_s, u"SRet2"_s, u"SRet3"_s, u"SRet4"_s},
        {u"zn"_s, u"z"_s, u"di_chek"_s, u"data_ch"_s, u"type_ch"_s, u"sum_ch"_s, u"sum_ch2"_s, u"sum_ch3"_s,
         u"sum_ch4"_s, u"sum_ch5"_s, u"sum_disc"_s},
        {u"zn"_s, u"di_chek"_s, u"data_pr"_s, u"code_pr"_s, u"name_pr"_s, u"tax_pr"_s, u"price_pr"_s, u"qty_pr"_s,
         u"sum_pr"_s},
    };
    return all[table];
}

// A day's bounds: from its first second up to, not including, the next day.
// A condition stands only for a bound given (a server cannot tell the type of
// a parameter that is only tested for NULL).
QString JournalPeriod::statement(Table table, const QString &columns, bool ordered) const
{
    const TableText &text = textOf(table);
    const QString date = QString::fromLatin1(text.dateField);
    QStringList conditions;
    if (!m_filter.zn.isEmpty())
        conditions << QStringLiteral("zn = :zn");
    if (m_filter.from.isValid())
        conditions << date + QStringLiteral(" >= :from");
    if (m_filter.to.isValid())
        conditions << date + QStringLiteral(" < :before");
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, QString::fromLatin1(text.table));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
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
        params.insert(QStringLiteral("from"),
                      QString(m_filter.from.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")));
    if (m_filter.to.isValid())
        params.insert(QStringLiteral("before"),
                      QString(m_filter.to.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00")));
    return params;
}

qint64 JournalPeriod::count(Table table) const
{
    Statement query(m_database, statement(table, QStringLiteral("count(*)"), false));
    query.bind(parameters());
    return query.step() ? query.value(0).toLongLong() : 0;
}

void JournalPeriod::read(Table table, const std::function<bool(const QVariantList &)> &row) const
{
    const QStringList &names = fields(table);
    Statement query(m_database, statement(table, names.join(QStringLiteral(", ")), true));
    query.bind(parameters());
    QVariantList values(names.size());
    while (query.step()) {
        for (int i = 0; i < names.size(); ++i)
            values[i] = query.value(i);
        if (!row(values))
            return;
    }
}

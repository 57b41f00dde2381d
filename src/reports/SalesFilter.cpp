#include "reports/SalesFilter.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/Formats.h"
#include "db/DataSet.h"

namespace {
const QString AnyTax = QStringLiteral("все");

QString boundText(const QDateTime &value)
{
    return Formats::shortDateText(value.date()) + QLatin1Char(' ') + Formats::longTimeText(value.time());
}
} // namespace

bool SalesFilter::statement(const Panel &panel, QString *sql, QVariantMap *params)
{
    QString s = QStringLiteral("select * from tb_pr WHERE data_pr BETWEEN :datN AND :datK");
    QVariantMap p{{QStringLiteral("datN"), panel.from}, {QStringLiteral("datK"), panel.to}};
    if (panel.tax != AnyTax) {
        s += QStringLiteral(" AND tax_pr = :tax");
        p.insert(QStringLiteral("tax"), panel.tax);
    }
    if (!panel.codeFrom.isEmpty() && !panel.codeTo.isEmpty()) {
        bool okFrom = false, okTo = false;
        const double from = Formats::toDouble(panel.codeFrom, &okFrom);
        const double to = Formats::toDouble(panel.codeTo, &okTo);
        if (!okFrom || !okTo)
            return false;
        s += QStringLiteral(" AND di_pr BETWEEN :codeN AND :codeK");
        p.insert(QStringLiteral("codeN"), from);
        p.insert(QStringLiteral("codeK"), to);
    }
    s += QStringLiteral(" AND zn=:zn AND di_pr IS NOT NULL");
    *sql = s;
    *params = p;
    return true;
}

void SalesFilter::apply(DataSet &sales, const Panel &panel, ActivityLog &log)
{
    log.append(boundText(panel.from));
    log.append(boundText(panel.to));
    try {
        sales.close();
        sales.setSql(QString());
        QString sql;
        QVariantMap params;
        if (!statement(panel, &sql, &params))
            return;
        sales.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            sales.setParam(it.key(), it.value());
        sales.sortBy(QString());
        sales.open();
    } catch (const std::exception &) {
        // A failed query leaves the grid empty without a word.
        sales.close();
    }
}

void SalesFilter::setNameFilter(DataSet &sales, const QString &text)
{
    sales.clearFilter();
    if (text.isEmpty())
        return;
    int nameField = -1;
    sales.setFilter([text, nameField](const DataSet &ds, int row) mutable {
        if (nameField < 0)
            nameField = ds.fieldIndex(QStringLiteral("name_pr"));
        return ds.valueAt(row, nameField).toString().contains(text, Qt::CaseInsensitive);
    });
    sales.first();
}

bool SalesFilter::acceptsKey(QChar typed)
{
    return (typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) || typed == QChar(8);
}

void SalesFilter::titleClick(DataSet &sales, const QString &field)
{
    if (!sales.isOpen())
        throw AppError(QStringLiteral("Набор данных %1 закрыт").arg(sales.name()));
    const int index = sales.fieldIndex(field);
    if (index < 0)
        throw AppError(QStringLiteral("Нет поля %1 в наборе данных %2").arg(field, sales.name()));
    const QString name = sales.field(index).name;
    bool &descending = m_nextDescending[name.toLower()];
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    descending = !descending;
    sales.sortBy(name + direction);
}

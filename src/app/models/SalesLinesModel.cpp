/*
 * Lists one register's sales lines in a QueryTableModel. The register serial and a SalesQuery
 * together build the row query, and reload runs it. setRegister only changes state, while
 * showRegister also reloads. A caller that changes several things can set them all and reload
 * once.
 */
#include "app/models/SalesLinesModel.h"

#include "core/AppError.h"

using CellAlignment::Left;

namespace
{
QList<QueryTableModel::Column> salesColumns()
{
    QList<QueryTableModel::Column> columns(SalesLinesModel::ColumnCount);
    columns[SalesLinesModel::Date] = {QStringLiteral("data_pr"), QStringLiteral("Дата"), 124, Qt::AlignCenter};
    columns[SalesLinesModel::Code] = {QStringLiteral("di_pr"), QStringLiteral("Код"), 101, Qt::AlignCenter};
    columns[SalesLinesModel::Name] = {QStringLiteral("name_pr"), QStringLiteral("Наименование"), 258, Left};
    columns[SalesLinesModel::Tax] = {QStringLiteral("tax_pr"), QStringLiteral("Налог"), 40, Qt::AlignCenter};
    columns[SalesLinesModel::Price] = {QStringLiteral("price_pr"), QStringLiteral("цена"), 80, Left};
    columns[SalesLinesModel::Quantity] = {QStringLiteral("qty_pr"), QStringLiteral("кол-во"), 80, Left};
    columns[SalesLinesModel::Sum] = {QStringLiteral("sum_pr"), QStringLiteral("сумма"), 100, Left};
    return columns;
}
} // namespace

SalesLinesModel::SalesLinesModel(Database &database, QObject *parent)
    : QueryTableModel(database, salesColumns(), parent)
{
}

void SalesLinesModel::showRegister(const QString &zn)
{
    setRegister(zn);
    reload();
}

void SalesLinesModel::setRegister(const QString &zn)
{
    m_zn = zn;
    // The sort is dropped here, so switching register starts unsorted through either entry point.
    m_sales.dropSort();
}

void SalesLinesModel::reload()
{
    // Only AppError is caught. Any other exception from building or running the query reaches the
    // caller.
    try {
        setQuery(rows());
    } catch (const AppError &) {
        // A failed query leaves the grid empty without a word.
        m_sales.close();
        clear();
    }
}

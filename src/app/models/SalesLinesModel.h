#pragma once

#include "app/models/QueryTableModel.h"
#include "db/repositories/SalesQuery.h"

// The sales grid's rows: the active register's sales lines as the filter, the
// name filter and the sort of SalesQuery choose them. A list the database
// refused stays empty and closed, without a word, until it is filtered or
// opened again.
class SalesLinesModel : public QueryTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Code, Name, Tax, Price, Quantity, Sum, ColumnCount };

    explicit SalesLinesModel(Database &database, QObject *parent = nullptr);

    // The register whose lines are listed; its lines are read afresh, unsorted.
    void showRegister(const QString &zn);
    // The same, the lines read at the next reload().
    void setRegister(const QString &zn);
    QString registerZn() const { return m_zn; }

    SalesQuery &sales() { return m_sales; }
    const SalesQuery &sales() const { return m_sales; }
    // Reads the lines again after a change of `sales()`.
    void reload();
    // The rows as listed, for a report.
    RowQuery rows() const { return m_sales.rows(m_zn); }

private:
    QString m_zn;
    SalesQuery m_sales;
};

#pragma once

#include "app/models/QueryTableModel.h"

// The journal tab's grids: Z reports, documents of one Z report (or of a
// period), goods lines of one document (or of every register).
class ZReportsModel : public QueryTableModel
{
    Q_OBJECT
public:
    enum Column {
        Z,
        Date,
        Receipts,
        Returns,
        Turnover0,
        Turnover1,
        Turnover2,
        Turnover3,
        Turnover4,
        Returned0,
        Returned1,
        Returned2,
        Returned3,
        Returned4,
        ColumnCount
    };
    explicit ZReportsModel(Database &database, QObject *parent = nullptr);
};

class DocumentsModel : public QueryTableModel
{
    Q_OBJECT
public:
    enum Column { Number, Z, Time, Type, Cash, Check, Credit, Card, Payment, Discount, ColumnCount };
    explicit DocumentsModel(Database &database, QObject *parent = nullptr);
};

class DocumentLinesModel : public QueryTableModel
{
    Q_OBJECT
public:
    enum Column { Document, Time, Code, Name, Tax, Price, Quantity, Sum, ColumnCount };
    explicit DocumentLinesModel(Database &database, QObject *parent = nullptr);
};

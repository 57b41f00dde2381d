#pragma once

#include "db/RowQuery.h"

#include <QDateTime>
#include <QString>

// The journal as the window's grids and the reports read it: statements over
// tb_z, tb_ch, tb_pr and tb_k with their bound values. A null serial number
// (no register) matches no row.
namespace JournalQueries
{

// tb_z of the register, by Z number.
RowQuery zReports(const QString &zn);
// tb_ch of one Z report, by document number.
RowQuery documents(const QString &zn, qint64 z);
// The documents none: no Z report chosen.
RowQuery noDocuments();
// tb_ch of the register whose time lies in [from, to], by document number.
RowQuery documentsInPeriod(const QString &zn, const QDateTime &from, const QDateTime &to);
// tb_pr of one document.
RowQuery documentLines(const QString &zn, qint64 document);
RowQuery noDocumentLines();
// Every goods line of every register.
RowQuery allLines();
// Quantities by goods name and type (tb_k) of the register sold on the days
// from `from` to `to`, both included, by type.
RowQuery typeTotals(const QString &zn, const QDate &from, const QDate &to);
// The names of the register's sold goods that tb_k gives no type, by name.
RowQuery untypedGoods(const QString &zn);
// The fields of a goods line: codes and names as text, quantities "0.000",
// prices and sums "0.00".
QList<RowQuery::Field> goodsLineFields();

} // namespace JournalQueries

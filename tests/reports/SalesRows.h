#pragma once

#include "reports/ReportTable.h"

#include <QDateTime>
#include <memory>

// Sales lines made by hand, with the columns of the sales data set.
struct SaleLine {
    double code;
    QString name;
    double qty;
    double price;
    QString tax = QStringLiteral("1");
    QDateTime when = QDateTime(QDate(2026, 12, 14), QTime(10, 5));
};

inline std::shared_ptr<ReportTable> salesRows(const QList<SaleLine> &lines)
{
    auto table = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("pr"), QStringLiteral("di_pr"), QStringLiteral("di_chek"), QStringLiteral("data_pr"),
        QStringLiteral("code_pr"), QStringLiteral("name_pr"), QStringLiteral("qty_pr"), QStringLiteral("price_pr"),
        QStringLiteral("sum_pr"), QStringLiteral("tax_pr"), QStringLiteral("zn")});
    int key = 0;
    for (const SaleLine &l : lines) {
        ++key;
        // code_pr holds the code as the register's JSON wrote it, here as a
        // string: reports print the sales code di_pr.
        table->appendRow({key, l.code, key, l.when, QStringLiteral("\"%1\"").arg(qint64(l.code)), l.name, l.qty,
                          l.price, l.qty * l.price, l.tax, QStringLiteral("ПН4001")});
    }
    return table;
}

#pragma once

#include "goods/CodeList.h"

#include <QList>
#include <QString>
#include <QStringList>

struct CommandContext;
struct RegisterTarget;

// What the register tells about its goods before they are written or compared
// with the grid: its model, its goods table and whether it takes barcodes.
struct RegisterGoods {
    QString deviceVersion;
    QString answer;        // the goods table as decoded
    CodeList codes;        // every code of the table, for the write's look-up
    bool barcodes = false; // the table dump knows "BarCode"

    // Asks /cgi/dev_info (the model), /cgi/tbl/PLU and
    // the table dump /cgi/tbl, each on a fresh client, with the write's log
    // lines. False after the link-failure report.
    static bool read(CommandContext &context, const RegisterTarget &target, RegisterGoods *out);

    // The goods as a read puts them into grid rows, in the table's order; a goods
    // object that lacks a field gives the cells it has. Empty with *error set
    // when the table is not a JSON array.
    QList<QStringList> rows(QString *error) const;
    // The same, for a command that cannot go on without them: false after the
    // message when the table is not a JSON array.
    bool rowsOrReport(CommandContext &context, QList<QStringList> *rows) const;
};

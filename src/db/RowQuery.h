#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// A statement that returns rows, with its bound values and what its reader
// should know of the fields: the type where the column declares none (computed
// columns) or another one, and the display format. A query over one table with
// an integer key can also be read lazily: first the keys in order, then the
// rows of a page of keys (see QueryRows::readPage).
struct RowQuery {
    enum Type { Text, Integer, Double, DateTime };
    struct Field {
        QString name;
        Type type = Text;
        QString displayFormat; // "0.00", "dd.mm.yyyy"...; empty = as stored
    };

    QString table;   // "tb_pr"; empty for a statement of its own (joins, groups)
    QString key;     // the table's integer key, "pr"
    QString where;   // the condition without WHERE; empty = every row
    QString orderBy; // without ORDER BY; ends with the key so that the order is total
    // A sort by one column before `orderBy` (which then orders the ties). A
    // keyed query's keys are sorted in memory, which is quicker than the
    // database's sort of a large result.
    QString sortField;
    bool sortDescending = false;
    QString sql; // the whole statement when `table` is empty
    QVariantMap values;
    QList<Field> fields;

    bool isKeyed() const { return !table.isEmpty() && !key.isEmpty(); }
    // "select * from <table> WHERE <where> ORDER BY <orderBy>", or `sql`.
    QString statement() const;
    // The keys of the rows in their order: "select <key> from ..."; with a
    // sort field, the keys and that column in the order of `orderBy`.
    QString keyStatement() const;
};

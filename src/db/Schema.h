#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables of the program's database and the steps that bring a file of an
// older build up to date.
namespace Schema
{

struct Table {
    QString name;
    QStringList columns;
    int since = 1; // the schema version that brought the table
};

// Every table with every column the program reads or writes.
const QList<Table> &tables();

// Step i brings a file of version i to version i + 1; step 0 creates a new file.
const QList<QStringList> &migrations();
inline int latestVersion()
{
    return int(migrations().size());
}

// The same tables on a database server, with the server's types: date-times
// as timestamps, the amounts of Z reports and documents as numeric (which
// keep the digits the register wrote, "12.50"), counters as bigint. Step i
// brings the server's tables of version i to i + 1 (the table
// schema_version keeps it); step 0 creates them.
const QList<QStringList> &serverMigrations();

} // namespace Schema

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class Database;

// A database with rows in every table of the program, and what it holds, for
// tests that move a database between files, servers and archives.
namespace EveryTable
{
// Table name to its rows in the order of their keys, each row as its values
// with their kind ("i:12", "d:0.10000000000000001", "t:12.50", "NULL").
using Dump = QMap<QString, QStringList>;

Dump dump(Database &database);

// Rows in every table, with keys that leave gaps, and the values that are
// easiest to spoil: dates, amounts with their zeros, NULLs, quotes, Cyrillic,
// line breaks, codes with a leading zero, fractions.
void fill(Database &database);
} // namespace EveryTable

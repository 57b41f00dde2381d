#pragma once

#include <QString>

class Database;
class QTemporaryDir;

// The engine a database test runs on, as a global data column: every test
// function of a test program that calls addEngines() in initTestCase_data()
// runs once on a database file and once on the throwaway server
// (ThrowawayServer).
namespace BothEngines
{
// The column "engine" with the rows "file" and "server".
void addEngines();
// Whether the current row is the server's.
bool onServer();
// The URL of a new database on the throwaway server, without tables yet.
QString emptyServerDatabase();
// Opens `database` as a new, empty database: a file in `folder`, or on the
// server a database of its own (several test programs share one server).
void openEmpty(Database &database, const QTemporaryDir &folder, bool onServer);
// The same on the current row's engine.
inline void openEmpty(Database &database, const QTemporaryDir &folder)
{
    openEmpty(database, folder, onServer());
}
} // namespace BothEngines

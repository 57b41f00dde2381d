#pragma once

class CliRun;

// db copy: moving the program's database between a file and a server.
namespace DatabaseCommands
{
// Copies every table with its rows from --from to --to (each a database file
// or a postgresql:// URL) and prints each table's rows; refuses a target that
// holds rows unless --replace is given.
bool copy(CliRun &run);
} // namespace DatabaseCommands

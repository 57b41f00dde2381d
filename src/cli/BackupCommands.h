#pragma once

class CliRun;

// backup | restore: the database archives of the start-up backup and of
// "Восстановить БД", for the database of --db (a file or a server).
namespace BackupCommands
{
// The start-up backup on demand, into Arch/ under the current folder; prints
// the archive's path.
bool backup(CliRun &run);
// Puts the database of the archive in place of the one in use; the replaced
// file is kept beside it, and its path printed. On a server, only with --yes:
// the program's tables are replaced, nothing is kept; prints each table's rows.
bool restore(CliRun &run);
} // namespace BackupCommands

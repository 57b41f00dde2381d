#pragma once

#include <QString>

struct CommandContext;

// "Восстановить БД": asks for an archive (the dialog opens in the start
// folder's "bazes/Arch") and puts its database in place of the
// database file, keeping the replaced file (DatabaseRestore). The caller has
// closed its connection to the file first and decides what follows: a restart
// after a restore, the file opened again after a refused archive.
namespace RestoreCommand
{

enum class Outcome {
    Cancelled, // no archive chosen
    Refused,   // the archive could not be restored; reported, the file unchanged
    Restored,
};

Outcome restoreDatabase(CommandContext &context, const QString &startFolder, const QString &databaseFile);

} // namespace RestoreCommand

#pragma once

#include <QString>
#include <functional>

struct CommandContext;
class ServerUrl;
class UserPrompts;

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

// The archive the user chooses; empty when none.
QString chooseArchive(UserPrompts &prompts, const QString &startFolder);
// The program's tables on `server` replaced with the archive's in one
// transaction (DatabaseRestore), telling `progress` how far the copy is
// ("tb_pr: n из M"). A stop (the context's cancel token) before the commit
// leaves the server as it was. The password is the one of the settings beside
// `databaseFile`. Throws AppError; logs the rows of each table.
void restoreServer(CommandContext &context, const QString &archive, const ServerUrl &server,
                   const QString &databaseFile, const std::function<void(const QString &text)> &progress);

} // namespace RestoreCommand

#pragma once

#include <functional>

struct CommandContext;
class TForm2;

// "Восстановить БД": closes the database, asks for an archive, puts its database
// in place of the current one and restarts the program through `restart`. A
// refused archive is reported and the current database is opened again, so the
// program runs on with it.
namespace RestoreCommand
{

void restoreDatabase(CommandContext &context, TForm2 &form2, const std::function<void()> &restart);

} // namespace RestoreCommand

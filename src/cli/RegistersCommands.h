#pragma once

class CliRun;

// registers list | add | remove: the register list without the window.
namespace RegistersCommands
{
bool list(CliRun &run);
bool add(CliRun &run);
bool remove(CliRun &run);
} // namespace RegistersCommands

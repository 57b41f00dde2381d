#pragma once

#include "core/CommandContext.h"
#include "core/StartInfo.h"
#include "db/DatabaseBackup.h"

#include <optional>

// The start of a run, before the main window is built: the first log lines,
// the database made at the very first start, the plan of its archive and the
// running formats. The archive itself is written once the window is up
// (StartupArchive).
namespace StartUp
{

// `start` tells the moment and the folder of the start (the archives go under
// it) and the database in use. A start whose archive cannot be planned (an
// unreadable database, a wrong setting, no archive folder) is shown in a
// message box and leaves the formats as the archive set them; no plan then,
// and the program goes on.
std::optional<DatabaseBackup::StartPlan> run(CommandContext context, const StartInfo &start);

} // namespace StartUp

#pragma once

#include "core/CommandContext.h"
#include "core/StartInfo.h"

// The start of a run, before the main window is built: the first log lines,
// the archive of the database in use and the running formats. No database
// connection is open yet while it archives.
namespace StartUp
{

// `start` tells the moment and the folder of the start (the archives go under
// it) and the database in use, made here at the very first start. A failed
// archive is shown in a message box and leaves the formats as the archive set
// them; false then, and the program goes on.
bool run(CommandContext context, const StartInfo &start);

} // namespace StartUp

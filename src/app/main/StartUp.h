#pragma once

#include "core/Session.h"

#include <QString>

// The start of a run, before the main window is built: the first log lines, the
// moment and folder of the start, the archive of the database in use and the
// running formats. No database connection is open yet while it archives.
namespace StartUp
{

// `startDir` is the folder the program was started from (the archives go under
// it), `databaseFile` the database in use, made here at the very first start.
// A failed archive is shown in a message box and leaves the formats as the
// archive set them; false then, and the program goes on.
bool run(CommandContext context, const QString &startDir, const QString &databaseFile);

} // namespace StartUp

#pragma once

#include <QString>

namespace DatabaseFile {

// The database file beside the executable: <program folder>/bazes/bazess.accdb.
QString defaultPath();

} // namespace DatabaseFile

#pragma once

#include <QString>

namespace DatabaseFile {

// The database file beside the executable: <program folder>/bazes/bazess.accdb.
QString defaultPath();

// Makes the database file, the files SQLite keeps beside it and its kept copy
// bazess_2.accdb files that no output of the program may replace.
void protect(const QString &databaseFile);

} // namespace DatabaseFile

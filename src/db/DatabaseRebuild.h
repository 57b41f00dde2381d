#pragma once

#include <QString>

// A database of the program built afresh from the rows of a file that comes
// from outside (the database of an archive). The new file gets the program's
// own schema, brought up to date as any older file is, and only the rows of
// the program's tables, column by column by name: no trigger, view, index or
// table of the file survives, and nothing stored in it runs while it is read
// (its connection is read-only, with triggers, views and untrusted schema
// functions off; a program table that is a view or a virtual table is refused).
namespace DatabaseRebuild
{

// Builds `freshFile` (an empty or missing file) from `sourceFile`, a private
// copy that this may change (the mark of a write-ahead log is dropped, since
// no log comes with it). Throws AppError with the reason.
void rebuild(const QString &sourceFile, const QString &freshFile);

} // namespace DatabaseRebuild

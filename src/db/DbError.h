#pragma once

#include "core/AppError.h"

struct sqlite3;

// A failure of the database, never holding a parameter value. A failure of the
// engine says what happened in the program's words, with the engine's own
// text on a second line.
class DbError : public AppError
{
public:
    using AppError::AppError;

    // The last failure on `db`.
    static DbError fromEngine(sqlite3 *db);
    // A failure with the engine's result code `code` and its text.
    static DbError fromEngine(int code, const QString &engineText);
};

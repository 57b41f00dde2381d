#pragma once

struct sqlite3;

// Functions that the program's statements call, added to every connection:
// contains_text(text, part) is 1 when `text` holds `part` in any case (Unicode
// case folding, which LIKE lacks), 0 otherwise and for NULL.
void addSqlFunctions(sqlite3 *database);

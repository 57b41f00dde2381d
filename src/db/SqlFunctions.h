#pragma once

struct sqlite3;

// Functions that the program's statements call, added to every connection to
// a database file (a server's database has them from its schema, Schema.cpp):
// contains_text(text, part) is 1 when `text` holds `part` in any case (Unicode
// case folding, which LIKE lacks; "%" and "_" are plain characters), 0
// otherwise and for NULL. text_number(value) is the value as a number: a
// text's leading number, 0 when it has none; NULL for NULL.
void addSqlFunctions(sqlite3 *database);

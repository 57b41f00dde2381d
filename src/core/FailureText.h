#pragma once

#include <QString>

#include <exception>

// A failure that a library or the C++ run-time threw (std::bad_alloc, a range
// check), for the user: what happened in the program's words, the library's own
// text on a second line.
QString failureText(const std::exception &error);

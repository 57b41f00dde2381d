#pragma once

#include <functional>

// Told after each page an export has written, on the thread that wrote it (a
// PDF is written on several at once). The export stops and writes no file when
// it answers false.
using PageWritten = std::function<bool()>;

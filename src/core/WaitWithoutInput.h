#pragma once

#include <functional>

// Runs `work` on a worker thread while the calling UI thread keeps painting in a
// local event loop that takes no user input, so no second command can start;
// in a windowed program the cursor shows the wait meanwhile.
// Without an application object, or off the UI thread, `work` simply runs here.
// An exception thrown by `work` is rethrown to the caller.
void waitWithoutInput(const std::function<void()> &work);

#pragma once

#include <functional>

// Runs `work` on a worker thread while the calling UI thread keeps painting in a
// local event loop that takes no user input, so no second command can start;
// the wait indicator, when one is set, shows the wait meanwhile.
// Without an application object, or off the UI thread, `work` simply runs here.
// An exception thrown by `work` is rethrown to the caller.
void waitWithoutInput(const std::function<void()> &work);

// How a windowed program shows a wait (the window sets the wait cursor); called
// with true when a wait starts and false when it ends. None by default.
void setWaitIndicator(std::function<void(bool waiting)> indicator);

#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// The user's settings of a test run (window geometry, column widths, the last
// report period) go to a folder of the run's own, removed when the test ends:
// no test reads or writes the settings of the user running it.
namespace ThrowawaySettings
{
inline QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}
// Set before main, so before any settings are opened.
inline const bool used = [] { return qputenv("XDG_CONFIG_HOME", folder().path().toUtf8()); }();
} // namespace ThrowawaySettings

#pragma once

#include <QSettings>
#include <memory>

// What the window keeps for its user between runs (its size and place, the
// grids' column widths, the last period of "Приказ 49"): in the user's own
// settings (orneta/orneta.ini under the user's configuration folder, on
// Windows under the application data), never in the ini beside the database,
// which the program only reads.
namespace UserSettings
{

std::unique_ptr<QSettings> open();

} // namespace UserSettings

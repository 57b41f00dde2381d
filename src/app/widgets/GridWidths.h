#pragma once

class QSettings;
class QWidget;

// The column widths of a window's grids (every table view with an object
// name), kept in settings under "grids/<object name>". A grid that keeps its
// columns readable keeps only the widths the user gave by hand; the others
// keep every width.
namespace GridWidths
{

void save(const QWidget *window, QSettings &settings);
void restore(QWidget *window, QSettings &settings);

} // namespace GridWidths

#pragma once

#include <QString>

// Report settings in the settings file "orneta.ini" beside the database:
// [reports] pageLimit=N, the most pages one report may take (20,000 unless
// set). A missing setting is written with its default so that it can be found
// and changed; a value that is not a whole number of at least 1 counts as the
// default.
namespace ReportSettings
{

int pageLimit(const QString &databaseFile);

} // namespace ReportSettings

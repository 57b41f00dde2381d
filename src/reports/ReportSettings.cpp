#include "reports/ReportSettings.h"

#include "db/BackupSettings.h"
#include "reports/ReportLimits.h"

#include <QSettings>

namespace ReportSettings
{

int pageLimit(const QString &databaseFile)
{
    static const QString key = QStringLiteral("reports/pageLimit");
    QSettings settings(BackupSettings::settingsFile(databaseFile), QSettings::IniFormat);
    // The file is the user's: it is only read, its comments stay.
    if (!settings.contains(key))
        return ReportLimits::DefaultPageLimit;
    bool ok = false;
    const int pages = settings.value(key).toString().trimmed().toInt(&ok);
    return ok && pages >= 1 ? pages : ReportLimits::DefaultPageLimit;
}

} // namespace ReportSettings

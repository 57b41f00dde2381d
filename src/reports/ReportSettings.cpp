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
    if (!settings.contains(key)) {
        // Best effort: the folder may be read-only; the default still applies.
        settings.setValue(key, ReportLimits::DefaultPageLimit);
        settings.sync();
        return ReportLimits::DefaultPageLimit;
    }
    bool ok = false;
    const int pages = settings.value(key).toString().trimmed().toInt(&ok);
    return ok && pages >= 1 ? pages : ReportLimits::DefaultPageLimit;
}

} // namespace ReportSettings

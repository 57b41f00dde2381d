/*
 * Opens the per-user ini settings store, named orneta for organisation and application; the caller
 * owns it.
 */
#include "app/main/UserSettings.h"

namespace UserSettings
{

std::unique_ptr<QSettings> open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orneta"),
                                       QStringLiteral("orneta"));
}

} // namespace UserSettings

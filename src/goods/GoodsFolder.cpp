/*
 * Builds the paths of goods files under the documents folder and opens the save and open dialogs
 * there. Texts that come from the register pass through safeFileName before they become path
 * parts. askSaveName sets the shared date and time formats before proposedName reads them, so the
 * proposed name's date part is built with the file-name format.
 */
#include "goods/GoodsFolder.h"

#include "core/CommandContext.h"
#include "core/Formats.h"
#include "core/UserPrompts.h"
#include "register/RegisterPanel.h"

#include <QDir>
#include <QStandardPaths>

namespace GoodsFolder {

QString baseFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString goodsFolder(const RegisterPanel &panel)
{
    return baseFolder() + QLatin1Char('/') + safeFileName(panel.goodsFolderSerial());
}

QString proposedName(const RegisterPanel &panel, const QDate &date)
{
    return goodsFolder(panel) + QLatin1Char('/') + safeFileName(panel.serial) + QLatin1Char('_') +
           Formats::shortDateText(date);
}

QString safeFileName(const QString &text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString s = text;
    for (QChar &c : s)
        if (c < QLatin1Char(' ') || refused.contains(c))
            c = QLatin1Char('_');
    // An empty name or a name of dots would point at the folder itself or its parent. A leading
    // "_" turns "" into "_" and ".." into "_..".
    if (s.isEmpty() || s == QStringLiteral(".") || s == QStringLiteral(".."))
        s = QStringLiteral("_") + s;
    return s;
}

QString askSaveName(CommandContext &context, const RegisterPanel &panel, const QString &filter)
{
    // proposedName reads these shared formats through Formats::shortDateText, so they must be set
    // first. They stay in force after the dialog closes.
    Formats::setShortDateFormat(QStringLiteral("DD-MM-YY"));
    Formats::setShortTimeFormat(QStringLiteral("hh-nn"));

    const QString folder = goodsFolder(panel);
    // A folder that cannot be made shows up as a failed write afterwards.
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // The dialog starts in the base folder, while the proposed name already points into the goods
    // folder made above.
    return context.prompts.saveFileName(QStringLiteral("Сохранить кодировку"), baseFolder(), filter,
                                        proposedName(panel, QDate::currentDate()));
}

QString askOpenName(CommandContext &context, const RegisterPanel &panel, const QString &filter, const QString &pattern)
{
    return context.prompts.openFileName(QStringLiteral("Открыть кодировку"), goodsFolder(panel), filter, pattern);
}

} // namespace GoodsFolder

#include "goods/GoodsFolder.h"

#include "core/Formats.h"
#include "core/Session.h"
#include "core/UserPrompts.h"

#include <QDir>
#include <QStandardPaths>

namespace GoodsFolder {

QString baseFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString goodsFolder(Session &session)
{
    if (session.RegisterSerial.isEmpty())
        session.RegisterSerial = QStringLiteral("PPO");
    return baseFolder() + QLatin1Char('/') + safeFileName(session.RegisterSerial);
}

QString proposedName(Session &session)
{
    return goodsFolder(session) + QLatin1Char('/') + safeFileName(session.serialText) + QLatin1Char('_')
           + Formats::shortDateText(session.StampTime.date());
}

QString safeFileName(const QString &text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString s = text;
    for (QChar &c : s)
        if (c < QLatin1Char(' ') || refused.contains(c))
            c = QLatin1Char('_');
    if (s.isEmpty() || s == QStringLiteral(".") || s == QStringLiteral(".."))
        s = QStringLiteral("_") + s;
    return s;
}

QString askSaveName(CommandContext &context, const QString &filter)
{
    Session &session = context.session;
    session.StampTime = QDateTime::currentDateTime();
    Formats::setShortDateFormat(QStringLiteral("DD-MM-YY"));
    Formats::setShortTimeFormat(QStringLiteral("hh-nn"));

    const QString folder = goodsFolder(session);
    // A folder that cannot be made shows up as a failed write afterwards.
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return context.prompts.saveFileName(QStringLiteral("Сохранить кодировку"), baseFolder(), filter,
                                        proposedName(session));
}

QString askOpenName(CommandContext &context, const QString &filter, const QString &pattern)
{
    return context.prompts.openFileName(QStringLiteral("Открыть кодировку"), goodsFolder(context.session), filter,
                                        pattern);
}

} // namespace GoodsFolder

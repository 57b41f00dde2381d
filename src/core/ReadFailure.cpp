/*
 * Turns a failed QFile open into a reason for the user. It checks, in order, whether the path is
 * missing, is a folder or is unreadable; only the unreadable and the general cases add the file's
 * own error text.
 */
#include "core/ReadFailure.h"

#include <QFile>
#include <QFileInfo>

QString openFailure(const QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return QStringLiteral("файл не найден");
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (!info.isReadable())
        return QStringLiteral("нет прав на чтение файла\n") + file.errorString();
    return QStringLiteral("файл не открывается\n") + file.errorString();
}

/*
 * Writes a byte buffer to a file through OutputFile and builds the failure messages, with the path
 * shown in native separators.
 */
#include "reports/ReportFile.h"

#include "core/OutputFile.h"

#include <QDir>

namespace ReportFile {

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    OutputFile file(path);
    // Open, write and commit run in that order, and the first one to fail stops the rest; its
    // errorString becomes the reason.
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        if (error)
            *error = failure(path, file.errorString());
        return false;
    }
    return true;
}

QString stopped(const QString &path)
{
    return failure(path, QStringLiteral("сохранение остановлено"));
}

} // namespace ReportFile

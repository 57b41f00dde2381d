#include "db/DatabaseFile.h"

#include <QCoreApplication>
#include <QDir>

namespace DatabaseFile {

QString defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bazes/bazess.accdb"));
}

} // namespace DatabaseFile

#include "goods/WorkbookFile.h"

#include "goods/XlsReader.h"
#include "goods/XlsxReader.h"

#include <QFile>

namespace
{
template <typename Reader> bool readWith(const QString &path, WorkbookSheet &sheet, QString *error)
{
    Reader reader;
    if (reader.open(path) && reader.readSheet(0, sheet))
        return true;
    *error = reader.errorString();
    return false;
}
} // namespace

bool WorkbookFile::readFirstSheet(const QString &path, WorkbookSheet &sheet, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray head = file.read(4);
    file.close();
    if (head.startsWith("PK"))
        return readWith<XlsxReader>(path, sheet, error);
    if (head == QByteArray("\xD0\xCF\x11\xE0", 4))
        return readWith<XlsReader>(path, sheet, error);
    *error = QStringLiteral("файл не является книгой xls или xlsx");
    return false;
}

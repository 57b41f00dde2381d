/*
 * Chooses the workbook reader by the file's first four bytes, not its name. A "PK" start goes to
 * XlsxReader in this process, the compound-document signature goes to the child-process reader,
 * and anything else is refused.
 */
#include "goods/WorkbookFile.h"

#include "core/ReadFailure.h"
#include "goods/XlsChildReader.h"
#include "goods/XlsxReader.h"

#include <QFile>

namespace
{
bool readXlsx(const QString &path, WorkbookSheet &sheet, QString *error)
{
    XlsxReader reader;
    // A failed open skips readSheet. The error comes from whichever step failed.
    if (reader.open(path) && reader.readSheet(0, sheet))
        return true;
    *error = reader.errorString();
    return false;
}
} // namespace

bool WorkbookFile::readFirstSheet(const QString &path, WorkbookSheet &sheet, QString *error, CancelToken *cancel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = openFailure(file);
        return false;
    }
    // A file shorter than four bytes gives a shorter head. It is refused unless it starts with
    // "PK".
    const QByteArray head = file.read(4);
    // The file is closed before the chosen reader opens the path itself.
    file.close();
    if (head.startsWith("PK"))
        return readXlsx(path, sheet, error);
    if (head == QByteArray("\xD0\xCF\x11\xE0", 4))
        return XlsChildReader::readFirstSheet(path, sheet, error, cancel);
    *error = QStringLiteral("файл не является книгой xls или xlsx");
    return false;
}

#include "goods/XlsSheetStream.h"

#include <QDataStream>

namespace XlsSheetStream
{
namespace
{
constexpr QDataStream::Version Version = QDataStream::Qt_6_4;
}

void writeSheet(QIODevice &out, const WorkbookSheet &sheet)
{
    QDataStream stream(&out);
    stream.setVersion(Version);
    stream << true << sheet.name << sheet.rows;
}

void writeError(QIODevice &out, const QString &error)
{
    QDataStream stream(&out);
    stream.setVersion(Version);
    stream << false << error;
}

bool read(const QByteArray &bytes, WorkbookSheet &sheet, QString *error)
{
    QDataStream stream(bytes);
    stream.setVersion(Version);
    bool ok = false;
    stream >> ok;
    if (ok) {
        stream >> sheet.name >> sheet.rows;
    } else {
        stream >> *error;
    }
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        *error = QStringLiteral("программа чтения книги xls вернула неполный ответ");
        return false;
    }
    return ok;
}
} // namespace XlsSheetStream

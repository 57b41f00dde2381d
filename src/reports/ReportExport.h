#pragma once

#include "reports/PageWritten.h"
#include "reports/ReportPage.h"

#include <QDate>
#include <QString>

class UserPrompts;

// Saving prepared pages in one of the export formats, as the report window's
// buttons and the command line do.
namespace ReportExport {

enum class Format { Rtf, Pdf, Xlsx };

QString extension(Format format); // "rtf", "pdf", "xlsx"
// The format a file name asks for by its extension; false when it names none.
bool formatOf(const QString &path, Format *format);
// "Отчёт (14-12-26).rtf": the base name, the date in the short date form, the extension.
QString proposedName(Format format, const QDate &today);
// Writes the file; false with *error set when it cannot be written or was stopped.
bool write(const PreparedReport &report, Format format, const QString &path, QString *error,
           const PageWritten &pageWritten = {});
// Asks where to save (the proposed name offered in `folder`); the path with
// the format's extension, empty when cancelled.
QString askPath(Format format, UserPrompts &prompts, const QString &folder, const QDate &today);

} // namespace ReportExport

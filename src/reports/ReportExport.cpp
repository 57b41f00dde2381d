/*
 * Maps each export format to its file extension and save-dialog filter, offers a dated default
 * name, and passes the writing to the RTF, PDF or XLSX writer. askPath builds the dialog from
 * filter and proposedName, then uses formatOf to check the extension the user chose.
 */
#include "reports/ReportExport.h"

#include "core/Formats.h"
#include "core/UserPrompts.h"
#include "reports/PdfExport.h"
#include "reports/RtfWriter.h"
#include "reports/XlsxReportWriter.h"

#include <QDir>
#include <QFileInfo>

namespace ReportExport {

namespace {
const QString BaseName = QStringLiteral("Отчёт");

QString filter(Format format)
{
    switch (format) {
    case Format::Rtf: return QStringLiteral("Файл RTF (*.rtf)");
    case Format::Pdf: return QStringLiteral("Файл PDF (*.pdf)");
    case Format::Xlsx: return QStringLiteral("Файл Excel (*.xlsx)");
    }
    return {};
}
} // namespace

QString extension(Format format)
{
    switch (format) {
    case Format::Rtf: return QStringLiteral("rtf");
    case Format::Pdf: return QStringLiteral("pdf");
    case Format::Xlsx: return QStringLiteral("xlsx");
    }
    return {};
}

bool formatOf(const QString &path, Format *format)
{
    // Only the last suffix counts, and case is ignored, so "a.tar.PDF" reads as Pdf.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (Format f : {Format::Rtf, Format::Pdf, Format::Xlsx})
        if (suffix == extension(f)) {
            *format = f;
            return true;
        }
    return false;
}

QString proposedName(Format format, const QDate &today)
{
    return QStringLiteral("%1 (%2).%3").arg(BaseName, Formats::shortDateText(today), extension(format));
}

bool write(const PreparedReport &report, Format format, const QString &path, QString *error,
           const PageWritten &pageWritten)
{
    // The title is the file name without its final extension: "q1.sales.pdf" gives "q1.sales".
    const QString title = QFileInfo(path).completeBaseName();
    switch (format) {
    case Format::Rtf:
        return RtfWriter::write(report, path, title, error, pageWritten);
    case Format::Pdf:
        return PdfExport::write(report, path, title, error, pageWritten);
    case Format::Xlsx:
        return XlsxReportWriter::write(report, path, title, error, pageWritten);
    }
    return false;
}

QString askPath(Format format, UserPrompts &prompts, const QString &folder, const QDate &today)
{
    const QString path =
        prompts.saveFileName(QStringLiteral("Сохранить как"), folder, filter(format), proposedName(format, today));
    Format chosen;
    // An empty path (the dialog was cancelled) or one that already ends in this format's extension
    // is kept as it is. Any other path gets the extension added, so "sales.txt" or "sales.pdf"
    // saved as RTF becomes "sales.txt.rtf" or "sales.pdf.rtf".
    if (path.isEmpty() || (formatOf(path, &chosen) && chosen == format))
        return path;
    return path + QLatin1Char('.') + extension(format);
}

} // namespace ReportExport

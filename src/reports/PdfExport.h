#pragma once

#include "reports/PageWritten.h"
#include "reports/ReportPage.h"

#include <QString>

// Writes prepared pages to a PDF file, one PDF page per report page at its paper size.
class PdfExport {
public:
    // Names the program as creator and author. False with *error set when the file
    // cannot be written.
    static bool write(const PreparedReport &report, const QString &path, const QString &title, QString *error,
                      const PageWritten &pageWritten = {});
};

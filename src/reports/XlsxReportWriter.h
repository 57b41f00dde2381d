#pragma once

#include "reports/PageWritten.h"
#include "reports/ReportPage.h"

#include <QString>

// Writes prepared pages as an .xlsx workbook: the page objects are laid on a cell
// grid whose columns start at the distinct left edges and whose rows run between
// the distinct top and bottom edges of the objects (so a row is as high as its
// band line, and blank stretches take no row), the pages one below the other
// with a page break between them, at most 1,000 pages to a sheet. Numbers and
// dates are written as values with the display format they were shown in;
// fonts, fills, frames and straight lines become cell formats and borders, and
// one-line texts shrink to fit their cells.
class XlsxReportWriter {
public:
    // False with *error set when the file cannot be written; an existing file is
    // then left as it was.
    static bool write(const PreparedReport &report, const QString &path, const QString &title, QString *error,
                      const PageWritten &pageWritten = {});
};

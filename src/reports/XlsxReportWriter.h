#pragma once

#include "reports/ReportPage.h"

#include <QString>

// Writes prepared pages as an .xlsx workbook: the page objects are laid on a cell
// grid whose columns start at the distinct left edges and whose rows start at the
// distinct tops of the objects, the pages one below the other with a page break
// between them. Texts that show one number are written as numbers; fonts, fills,
// frames and straight lines become cell formats and borders.
class XlsxReportWriter {
public:
    // False with *error set when the file cannot be written; an existing file is
    // then left as it was.
    static bool write(const PreparedReport &report, const QString &path, const QString &title, QString *error);
};

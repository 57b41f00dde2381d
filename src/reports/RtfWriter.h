#pragma once

#include "reports/PageWritten.h"
#include "reports/ReportPage.h"

#include <QByteArray>
#include <QString>

// Writes prepared pages as an RTF document an office suite lays out quickly: one
// section (page) per report page at its paper size, each band line a table row
// whose cells are the line's memos with their widths, borders, fill, fonts and
// alignment, row heights exact so that every page holds what the report page
// held. What a table row cannot hold (texts over others, upright lines, boxes)
// becomes positioned frames; there are no drawing objects. Page headers and
// footers go into the section's header and footer where they lie at the top
// and bottom of the page. One-line texts too wide for their cells are set
// condensed rather than wrapped.
class RtfWriter {
public:
    // Empty when `pageWritten` stops it.
    static QByteArray toRtf(const PreparedReport &report, const QString &title, const PageWritten &pageWritten = {});
    // False with *error set when the file cannot be written; an existing file is
    // then left as it was.
    static bool write(const PreparedReport &report, const QString &path, const QString &title, QString *error,
                      const PageWritten &pageWritten = {});
};

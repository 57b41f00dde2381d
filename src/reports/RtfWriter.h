#pragma once

#include "reports/ReportPage.h"

#include <QByteArray>
#include <QString>

// Writes prepared pages as an RTF document, one section (page) per report page at
// its paper size and margins. Everything is a drawing object placed on the page:
// texts are text boxes with their fonts, alignment and fill, frames are lines,
// lines and shapes are themselves; page headers and footers go into the
// section's header and footer.
class RtfWriter {
public:
    static QByteArray toRtf(const PreparedReport &report, const QString &title);
    // False with *error set when the file cannot be written; an existing file is
    // then left as it was.
    static bool write(const PreparedReport &report, const QString &path, const QString &title, QString *error);
};

#pragma once

#include "reports/ReportTemplate.h"

#include <QByteArray>
#include <QString>

// Reads report templates in the XML layout of .fr3 files, restricted to the part
// the engine prints. What the file holds beyond that is named in
// ReportTemplate::skipped, so nothing is left out silently.
class TemplateReader
{
public:
    // Larger files are refused unread: no template comes near this size.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    static QString tooLarge();

    // False with *error set when the file is not a readable template.
    static bool read(const QByteArray &bytes, ReportTemplate &result, QString *error);
    static bool readFile(const QString &path, ReportTemplate &result, QString *error);

    // The file as well-formed XML text, and whether it is an older file whose
    // attributes are 8-bit text (their values then go through attributeText).
    static QString documentText(const QByteArray &bytes, bool *legacy);
    static QString attributeText(const QString &name, const QString &value, bool legacy);
};

#pragma once

#include "reports/ReportTemplate.h"
#include "reports/TemplateReader.h"

#include <QDebug>
#include <QString>

// A template of the test fixtures.
inline QString fixture(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("ORNETA_FIXTURES")) + QStringLiteral("/reports/") + name;
}

// A saved template read back; empty (with a warning) when it does not read.
inline ReportTemplate readBack(const QString &path)
{
    ReportTemplate tpl;
    QString error;
    if (!TemplateReader::readFile(path, tpl, &error))
        qWarning() << error;
    return tpl;
}

#pragma once

#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"
#include "reports/TemplateReader.h"

#include <QDebug>
#include <QString>
#include <QStringList>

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

// The texts of a page, in the order they were placed.
inline QStringList pageTexts(const ReportPage &page)
{
    QStringList out;
    for (const ReportItem &item : page.items)
        if (item.kind == ReportItem::Text)
            out << item.text;
    return out;
}

// The texts of every page.
inline QStringList reportTexts(const PreparedReport &report)
{
    QStringList out;
    for (const ReportPage &page : report.pages)
        out << pageTexts(page);
    return out;
}

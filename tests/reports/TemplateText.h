/*
 * Builds template XML in memory for tests. report wraps band markup in a fixed root with one data
 * set named frxDBDataset1 and one 210 × 297 mm page. title and memo make the markup to put inside
 * it. Every text that goes into an attribute value passes through escaped first.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Templates written in a test: a report of one A4 page holding the given
// bands, with variables, and what may stand before the root element.
namespace TemplateText
{

// The ampersand is replaced first: done later, it would also turn the & of the references added
// for the other characters into "&#38;".
inline QString escaped(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&#38;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&#34;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&#60;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&#62;"));
    return text;
}

// The memo sits at 0,0 and is 300 × 20. The name and attributes go in as written, and only the
// text is escaped.
inline QString memo(const QString &text, const QString &name = QStringLiteral("Memo1"),
                    const QString &attributes = QString())
{
    return QStringLiteral("<TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"20\" %2 Text=\"%3\"/>")
        .arg(name, attributes, escaped(text));
}

// The title band is placed at top 10, with height 20 and width 718. The attributes and content are
// inserted verbatim.
inline QString title(const QString &content, const QString &attributes = QString())
{
    return QStringLiteral("<TfrxReportTitle Name=\"ReportTitle1\" Height=\"20\" Top=\"10\" Width=\"718\" %1>%2"
                          "</TfrxReportTitle>")
        .arg(attributes, content);
}

using Variables = QList<std::pair<QString, QString>>;

// The prologue goes between the XML declaration and the root element, which is where a DOCTYPE
// belongs. Variable values are escaped, but names are not. The result is UTF-8 to match the
// declared encoding.
inline QByteArray report(const QString &bands, const Variables &variables = {}, const QString &prologue = {})
{
    QString items;
    for (const auto &[name, value] : variables)
        items += QStringLiteral("<item Name=\"%1\" Value=\"%2\"/>").arg(name, escaped(value));
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n") + prologue +
            QStringLiteral("<TfrxReport Version=\"6.4.1\"><Datasets><item DataSet=\"frxDBDataset1\" "
                           "DataSetName=\"frxDBDataset1\"/></Datasets><Variables>%1</Variables>"
                           "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">%2"
                           "</TfrxReportPage></TfrxReport>")
                .arg(items, bands))
        .toUtf8();
}

} // namespace TemplateText

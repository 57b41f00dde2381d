/*
 * Finds which of the known data set names a template mentions. It searches its data set list,
 * variables, band and object fields, and highlight conditions. Names come out in first-found
 * order, each once.
 */
#include "reports/ReportTemplate.h"

QStringList ReportTemplate::usedDataSets(const QStringList &known) const
{
    QStringList used;
    auto note = [&](const QString &text) {
        // The match is a plain substring search, so a known name inside a longer word also counts
        // as used.
        for (const QString &name : known)
            if (!used.contains(name) && text.contains(name))
                used << name;
    };
    for (const QString &name : dataSetNames)
        note(name);
    for (const QString &value : variables)
        note(value);
    for (const TemplatePage &page : pages)
        for (const TemplateBand &band : page.bands) {
            note(band.dataSet);
            note(band.condition);
            note(band.filter);
            for (const TemplateObject &object : band.objects) {
                note(object.dataSet);
                note(object.text);
                for (const TemplateHighlight &highlight : object.highlights)
                    note(highlight.condition);
            }
        }
    return used;
}

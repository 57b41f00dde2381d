#pragma once

#include "reports/ReportTemplate.h"

#include <QByteArray>

// Writes a template held only in memory (the built-in layout) in the file layout
// the template reader reads: UTF-8, "." as decimal separator, a <Datasets>
// element, bands in Top order, no script. Properties at their defaults are left out.
namespace TemplateWriter {

QByteArray toXml(const ReportTemplate &tpl);

} // namespace TemplateWriter

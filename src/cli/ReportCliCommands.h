#pragma once

class CliRun;

// report TEMPLATE --out FILE: the report of a template, as the "Отчёт" menu
// prepares it, written to a PDF, RTF or XLSX file chosen by the extension.
namespace ReportCliCommands
{
// TEMPLATE is a template file, or the name of one in Report/ under the current
// folder ("RepFull" or "RepFull.fr3"). The sales lines are those "Применить"
// gives for the register of --zn (else the first listed) and the filter options
// --from/--to (DD-MM-YY), --tax, --code-from/--code-to and --name; the data of the
// menu command the template belongs to is readied as that command readies it.
bool report(CliRun &run);
} // namespace ReportCliCommands

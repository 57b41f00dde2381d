#pragma once

class CliRun;

namespace JournalExportCommand
{
// journal export: the stored journal of --zn or of --all registers, over the
// days --from to --to (either open when not given), into --out (.xlsx, or .csv
// for three CSV files); ends with the rows written per table.
bool run(CliRun &run);
} // namespace JournalExportCommand

#pragma once

class CliRun;

// journal update | delete: the journal tab's "Обновить" and "Удалить Данные"
// for the listed register of --zn.
namespace JournalCommands
{
// The whole download job: the check, the fiscal days, then the journals from Z
// report --from-z (1 when not given).
// With --all or --zn A,B,C: every named register, --jobs at a time, and a
// summary line each (JournalUpdateAll).
bool update(CliRun &run);
// Every Z report, document and goods line stored for the register.
bool remove(CliRun &run);
} // namespace JournalCommands

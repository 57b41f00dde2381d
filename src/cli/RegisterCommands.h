#pragma once

class CliRun;

// check | register | unregister | header | goods clear: the register link
// commands of the window, for the register of --zn or of --ip and --password.
namespace RegisterCommands
{
// Ends by printing the top panel it leaves: Label1, Label3, LabelStat and
// RegisterSerial. With --all or --zn A,B,C: one line per register, its model
// and message, or the error (also when another serial answers at its address).
bool check(CliRun &run);
bool registerComputer(CliRun &run);
bool unregisterComputer(CliRun &run);
// Reads the header into the register's row and posts it: a command-line run has
// no later moment to post.
bool header(CliRun &run);
bool clearGoods(CliRun &run);
} // namespace RegisterCommands

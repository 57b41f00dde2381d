#pragma once

#include <QString>

class Session;
struct CommandContext;

// Where goods files live: a folder named after the register's serial number
// under the user's documents folder.
namespace GoodsFolder {

// The user's documents folder; empty when the system names none.
QString baseFolder();
// The base folder plus the serial of the last register check. When no check
// has found one the serial becomes "PPO" for the rest of the run.
QString goodsFolder(Session &session);
// The name proposed for saving: the goods folder, the header serial, "_" and
// the date of StampTime ("DD-MM-YY" by then).
QString proposedName(Session &session);
// A register's text used as a file or folder name: characters that would
// leave the folder or that file systems refuse become "_".
QString safeFileName(const QString &text);
// The save dialog of "Сохранить кодировку": stamps the time, switches to the
// file-name date and time formats, makes the goods folder and offers the
// proposed name. The chosen name, or empty when cancelled.
QString askSaveName(CommandContext &context, const QString &filter);
// The open dialog of "Открыть кодировку" in the goods folder, offering `pattern`.
QString askOpenName(CommandContext &context, const QString &filter, const QString &pattern);

} // namespace GoodsFolder

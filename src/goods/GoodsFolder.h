#pragma once

#include <QDate>
#include <QString>

struct CommandContext;
struct RegisterPanel;

// Where goods files live: a folder named after the register's serial number
// under the user's documents folder.
namespace GoodsFolder {

// The user's documents folder; empty when the system names none.
QString baseFolder();
// The base folder plus the serial number the last register check found
// ("PPO" before any).
QString goodsFolder(const RegisterPanel &panel);
// The name proposed for saving on `date`: the goods folder, the serial the top
// panel shows, "_" and the date ("DD-MM-YY" by then).
QString proposedName(const RegisterPanel &panel, const QDate &date);
// A register's text used as a file or folder name: characters that would
// leave the folder or that file systems refuse become "_".
QString safeFileName(const QString &text);
// The save dialog of "Сохранить кодировку": switches to the file-name date and
// time formats, makes the goods folder and offers the name proposed for now.
// The chosen name, or empty when cancelled.
QString askSaveName(CommandContext &context, const RegisterPanel &panel, const QString &filter);
// The open dialog of "Открыть кодировку" in the goods folder, offering `pattern`.
QString askOpenName(CommandContext &context, const RegisterPanel &panel, const QString &filter, const QString &pattern);

} // namespace GoodsFolder

#pragma once

#include <QByteArray>
#include <QString>

// Writing an exported report as an OutputFile: all or nothing, so a failed
// write (full disk, no permission) leaves an existing file as it was.
namespace ReportFile {

// False with *error set to a message for the user.
bool write(const QString &path, const QByteArray &bytes, QString *error);
QString failure(const QString &path, const QString &reason);
// The failure of an export stopped before its end.
QString stopped(const QString &path);

} // namespace ReportFile

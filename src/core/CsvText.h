#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's CSV files (goods tables, journal exports): fields separated by
// ";", CR LF after every line, Windows-1251 without a byte-order mark. A field
// holding ";", a double quote or a line break is written in double quotes, with
// each double quote inside it doubled; every other field exactly as it is.
namespace CsvText
{

void appendField(QString &out, const QString &field);
// The fields of one line and its CR LF.
void appendLine(QString &out, const QStringList &fields);
// The text in the files' code page.
QByteArray fileBytes(const QString &text);

} // namespace CsvText

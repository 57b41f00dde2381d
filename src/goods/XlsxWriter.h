#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Writes a workbook of one worksheet in the .xlsx format, every cell as text.
class XlsxWriter
{
public:
    // Sheet row r + 1 holds rows[r], column c + 1 holds rows[r][c]; empty texts
    // leave their cells empty. Returns false with *error set when the file cannot
    // be written; a file that existed under that name is then left as it was.
    static bool write(const QString &path, const QString &sheetName, const QList<QStringList> &rows,
                      QString *error = nullptr);

    // The name a chosen file name is saved under: ".xlsx" is added when it has no extension.
    static QString withExtension(const QString &fileName);
};

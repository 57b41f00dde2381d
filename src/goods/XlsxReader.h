#pragma once

#include "goods/WorkbookSheet.h"

#include <QString>
#include <QStringList>

class QXmlStreamReader;
class ZipEntryDevice;

// Reads the worksheets of an .xlsx workbook as texts: shared and inline strings as
// they are, numbers without needless decimals, booleans as TRUE/FALSE, empty
// cells as empty texts. Formulas give their cached value. Parts are read as
// streams with limits on what they inflate to, and a sheet with a value beyond
// what the goods grid takes is refused.
class XlsxReader
{
public:
    // Opens the workbook and reads its sheet list; false with errorString() set
    // when the file is missing, not a workbook or damaged.
    bool open(const QString &path);
    QStringList sheetNames() const { return m_sheetNames; }
    // Reads one worksheet's used area (0 is the first sheet).
    bool readSheet(int index, WorkbookSheet &sheet);
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &text);
    // Whether reading a part failed; sets the error then.
    bool failed(const ZipEntryDevice &part, const QXmlStreamReader &xml);

    QString m_path;
    QStringList m_sheetNames;
    QStringList m_sheetParts; // zip entry of each sheet
    QStringList m_sharedStrings;
    QString m_error;
};

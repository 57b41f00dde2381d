#pragma once

#include "goods/WorkbookSheet.h"

#include <QString>
#include <QStringList>

// Reads the worksheets of a legacy .xls workbook (BIFF, through FreeXL) as texts
// by the same rules as XlsxReader: numbers without needless decimals, dates as
// ISO texts, empty cells as empty texts.
class XlsReader
{
public:
    XlsReader() = default;
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    bool open(const QString &path);
    QStringList sheetNames() const { return m_sheetNames; }
    bool readSheet(int index, WorkbookSheet &sheet);
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &text);
    void close();

    const void *m_handle = nullptr;
    QStringList m_sheetNames;
    QString m_error;
};

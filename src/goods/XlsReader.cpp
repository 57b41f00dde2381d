/*
 * Wraps FreeXL. open loads the workbook and collects every sheet name. readSheet selects one
 * sheet, walks its declared area cell by cell, keeps only cells with text, and lays them out
 * through UsedColumns and WorkbookSheet::fill. Every failure goes through fail, which stores the
 * text for errorString and returns false. The handle belongs to the reader and is released by
 * close, which both open and the destructor call.
 */
#include "goods/XlsReader.h"

#include <QFile>

#include <freexl.h>

#include <climits>

namespace
{
QString freexlError(int code)
{
    // Three codes get their own words. Every other code, including unknown ones, becomes the
    // general text with the number.
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("файл не найден");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("недостаточно памяти");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("неподдерживаемая кодировка книги xls");
    default:
        return QStringLiteral("файл не является книгой xls или повреждён (код %1)").arg(code);
    }
}
} // namespace

XlsReader::~XlsReader()
{
    close();
}

void XlsReader::close()
{
    if (m_handle)
        freexl_close(m_handle);
    // The handle is set to nullptr after closing, so a second close or a reopen never frees it
    // twice.
    m_handle = nullptr;
}

bool XlsReader::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool XlsReader::open(const QString &path)
{
    // Reopening resets the handle, the names and the error, so nothing from an earlier workbook
    // remains.
    close();
    m_sheetNames.clear();
    m_error.clear();
    const int code = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (code != FREEXL_OK) {
        // The handle is cleared so that close never passes on one from a failed open.
        m_handle = nullptr;
        return fail(freexlError(code));
    }
    unsigned int count = 0;
    // A failure to read the count and an empty workbook give the same message. The handle stays
    // open until close.
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        return fail(QStringLiteral("в книге нет листов"));
    // Sheet indexes are unsigned short, as FreeXL takes them. Messages number sheets from 1.
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) != FREEXL_OK)
            return fail(QStringLiteral("повреждена книга: имя листа %1").arg(i + 1));
        m_sheetNames << QString::fromUtf8(name);
    }
    return true;
}

bool XlsReader::readSheet(int index, WorkbookSheet &sheet)
{
    // This check also covers a reader never opened and one whose open failed before listing names.
    if (!m_handle || index < 0 || index >= m_sheetNames.size())
        return fail(QStringLiteral("в книге нет листа %1").arg(index + 1));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        return fail(QStringLiteral("повреждена книга: лист \"%1\"").arg(m_sheetNames.at(index)));
    // Only the cells that hold a value are kept, so memory follows them and not
    // the area the sheet declares.
    QList<WorkbookSheet::Cell> cells;
    UsedColumns usedColumns;
    // Every declared cell is still visited; only what is stored follows the cells with values.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            const int code = freexl_get_cell_value(m_handle, r, c, &value);
            if (code != FREEXL_OK)
                return fail(freexlError(code));
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = WorkbookSheet::numberText(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // Texts, dates and times all arrive as FreeXL text. Other cell types leave text
                // empty.
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                break;
            }
            // Empty cells are skipped before the limits are checked, so an empty cell far out is
            // never refused.
            if (text.isEmpty())
                continue;
            // With MaxRows 99998, a value at row index 99998 is refused and reported as row 99999,
            // since tooManyRows adds one. min keeps the conversion to int within range.
            if (r >= unsigned(WorkbookSheet::MaxRows))
                return fail(WorkbookSheet::tooManyRows(int(std::min<unsigned>(r, INT_MAX - 1))));
            // note fails only for a column not seen before that goes past the limit.
            if (!usedColumns.note(c))
                return fail(UsedColumns::tooMany());
            cells.append({int(r), int(c), text});
        }
    }
    // The sheet is filled only after the whole area has been read, so a failure leaves the
    // caller's sheet as it was.
    sheet.name = m_sheetNames.at(index);
    sheet.fill(cells, usedColumns);
    return true;
}

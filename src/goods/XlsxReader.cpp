/*
 * Reads an .xlsx workbook in two steps. open() maps the relationship ids in workbook.xml.rels to
 * part paths, lists each sheet's name and part from workbook.xml, and loads the shared strings.
 * readSheet() then reopens the archive from the stored path and streams one sheet part, using the
 * lists that open() filled. Every part goes through ZipEntryDevice under MaxPartSize, and failed()
 * turns an inflate or XML error into the message kept in m_error. Only cells whose text is not
 * empty are collected, and they are handed to WorkbookSheet::fill together with the UsedColumns
 * tally.
 */
#include "goods/XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include "goods/ZipEntryDevice.h"

#include <zip.h>

#include <memory>

namespace
{
// The largest sheet a workbook can hold.
constexpr int MaxRows = 1048576;
// At most three letters are read, and they can reach "ZZZ" = 18278, so the column must also be
// checked against this bound: "XFD" = (24*26+6)*26+4 = 16384 is the last column that passes.
constexpr int MaxColumns = 16384;
// The most one part of the workbook may inflate to; parts are read as streams.
constexpr qint64 MaxPartSize = 128 * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// "C12" → column 2 (0-based), row 11 (0-based); false when not a cell reference
// or beyond the largest sheet a workbook can hold.
bool parseReference(QStringView ref, int &row, int &column)
{
    qsizetype i = 0;
    column = 0;
    // A fourth letter stops this loop, and it is left for toInt, which fails: "ABCD1" parses "D1"
    // and is rejected.
    while (i < ref.size() && i < 3 && ref[i].isLetter()) {
        const char16_t c = ref[i].toUpper().unicode();
        // isLetter also accepts non-Latin letters; after toUpper they fall outside A..Z and are
        // refused here.
        if (c < u'A' || c > u'Z')
            return false;
        // The letters count in base 26 with no zero digit. "C" gives 3 and "AA" gives 1*26+1 = 27;
        // the decrement below makes these 0-based (2 and 26).
        column = column * 26 + (c - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int number = ref.mid(i).toInt(&ok);
    // i == 0 means the reference has no letters. number < 1 refuses a row such as "C0". The column
    // is compared while still 1-based, so 16384 ("XFD") passes.
    if (i == 0 || !ok || number < 1 || number > MaxRows || column > MaxColumns)
        return false;
    row = number - 1;
    --column;
    return true;
}

// Concatenated <t> texts of an <si> or <is> element (rich text runs included,
// phonetic runs left out); the reader stands on its start element.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // depth counts the open elements and starts at 1 for the element the caller stands on, so the
    // loop stops right after reading that element's end tag.
    int depth = 1;
    int phoneticDepth = 0;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // This closes the outermost rPh, so <t> texts read after it count again; it is checked
            // before the decrement because phoneticDepth stores the depth the rPh raised depth to.
            if (depth == phoneticDepth)
                phoneticDepth = 0;
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            // readElementText consumes the end element, so <t> never changes depth.
            if (xml.name() == QLatin1String("t")) {
                const QString part = xml.readElementText(); // consumes its end element
                if (phoneticDepth == 0)
                    text += part;
            } else {
                ++depth;
                // Only the outermost rPh is recorded; an rPh nested inside it does not move the
                // marker.
                if (xml.name() == QLatin1String("rPh") && phoneticDepth == 0)
                    phoneticDepth = depth;
            }
        }
    }
    return text;
}
} // namespace

// It returns false so that callers can write `return fail(...)`.
bool XlsxReader::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool XlsxReader::failed(const ZipEntryDevice &part, const QXmlStreamReader &xml)
{
    // The device is checked first. When an inflate error or a limit cuts the stream short, the XML
    // reader may report an error too, and the device's message names the real cause.
    if (part.failed())
        fail(QStringLiteral("повреждена книга: %1").arg(part.errorString()));
    else if (xml.hasError())
        fail(QStringLiteral("повреждена книга: %1").arg(xml.errorString()));
    return part.failed() || xml.hasError();
}

bool XlsxReader::open(const QString &path)
{
    // All state is reset, so calling open() again on the same reader never mixes one book's sheets
    // or strings with another's.
    m_path = path;
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_sharedStrings.clear();
    m_error.clear();

    int code = 0;
    // ZipCloser discards the archive on every return. The archive is opened read-only and only
    // read.
    Zip archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t err;
        // zip_open reports its failure as an integer code only; a zip_error_t is built from that
        // code to get its text and is then freed.
        zip_error_init_with_code(&err, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        return fail(QStringLiteral("файл не открывается как книга xlsx\n") + text);
    }

    // Relationship ids of the workbook → parts.
    QHash<QString, QString> targets;
    ZipEntryDevice relsPart(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), MaxPartSize);
    if (!relsPart.exists())
        return fail(QStringLiteral("файл не является книгой xlsx"));
    QXmlStreamReader rels(&relsPart);
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // An absolute target such as "/xl/worksheets/sheet1.xml" loses its slash. A relative
            // target such as "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            if (target.startsWith(QLatin1Char('/')))
                target = target.mid(1);
            else
                target.prepend(QStringLiteral("xl/"));
            // With a duplicate Id, the later relationship replaces the earlier one.
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    if (failed(relsPart, rels))
        return false;

    ZipEntryDevice bookPart(archive.get(), QStringLiteral("xl/workbook.xml"), MaxPartSize);
    if (!bookPart.exists())
        return fail(QStringLiteral("файл не является книгой xlsx"));
    QXmlStreamReader book(&bookPart);
    while (!book.atEnd()) {
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet")) {
            const QXmlStreamAttributes a = book.attributes();
            QString id;
            for (const QXmlStreamAttribute &attr : a)
                if (attr.name() == QLatin1String("id")) // r:id, whatever the prefix
                    id = attr.value().toString();
            m_sheetNames << a.value(QLatin1String("name")).toString();
            // An id with no relationship stores an empty part name, so m_sheetNames and
            // m_sheetParts stay aligned index by index.
            m_sheetParts << targets.value(id);
        }
    }
    if (failed(bookPart, book))
        return false;
    if (m_sheetNames.isEmpty())
        return fail(QStringLiteral("в книге нет листов"));

    // The shared strings part may be absent. Then any "s" cell in a sheet fails the index check in
    // readSheet.
    ZipEntryDevice stringsPart(archive.get(), QStringLiteral("xl/sharedStrings.xml"), MaxPartSize);
    if (stringsPart.exists()) {
        QXmlStreamReader strings(&stringsPart);
        while (!strings.atEnd()) {
            if (strings.readNext() != QXmlStreamReader::StartElement || strings.name() != QLatin1String("si"))
                continue;
            // No sheet the grid takes can use more strings than it has cells.
            if (m_sharedStrings.size() >= qsizetype(WorkbookSheet::MaxRows) * GridLimits::MaxColumns)
                return fail(QStringLiteral("повреждена книга: слишком много строк в таблице строк"));
            // readStringItem returns with the reader past </si>, so the next readNext continues
            // with the following item.
            m_sharedStrings << readStringItem(strings);
        }
        if (failed(stringsPart, strings))
            return false;
    }
    return true;
}

bool XlsxReader::readSheet(int index, WorkbookSheet &sheet)
{
    // The message counts sheets from 1. A reader on which open() never succeeded has no parts, so
    // it fails here.
    if (index < 0 || index >= m_sheetParts.size())
        return fail(QStringLiteral("в книге нет листа %1").arg(index + 1));
    int code = 0;
    // The archive is not kept open between calls; it is reopened from m_path.
    Zip archive(zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code));
    if (!archive)
        return fail(QStringLiteral("файл книги недоступен"));
    ZipEntryDevice part(archive.get(), m_sheetParts.at(index), MaxPartSize);
    if (!part.exists())
        return fail(QStringLiteral("повреждена книга: нет листа \"%1\"").arg(m_sheetNames.at(index)));

    // Only the cells that hold a value are kept, so memory follows them and not
    // the area the sheet declares.
    QList<WorkbookSheet::Cell> cells;
    UsedColumns columns;
    // It starts at -1 so that a first <row> without r gets row + 2 = 1.
    int row = -1;
    int previousColumn = -1;
    QXmlStreamReader xml(&part);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            // Rows and cells may leave out their references; they then follow the previous one.
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            // Row 4 (0-based) was sheet row 5, so a following <row> without r gets number 6, that
            // is row 5.
            const int number = r.isEmpty() ? row + 2 : r.toInt(&ok);
            if (!ok || number < 1 || number > MaxRows)
                return fail(QStringLiteral("повреждена книга: номер строки \"%1\"").arg(r.toString()));
            row = number - 1;
            // This resets the column, so a cell without a reference in a new row lands in column
            // 0.
            previousColumn = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // A cell without r takes the current row and the column after the previous cell.
        int cellRow = row, column = previousColumn + 1;
        const QStringView ref = a.value(QLatin1String("r"));
        // An explicit reference sets both row and column, even when its row differs from the
        // enclosing <row>.
        if (!ref.isEmpty() && !parseReference(ref, cellRow, column))
            return fail(QStringLiteral("повреждена книга: ссылка на ячейку \"%1\"").arg(ref.toString()));
        previousColumn = column;
        // cellRow is still -1 when a cell without r comes before any <row>. An unreferenced cell
        // after column XFD reaches 16384.
        if (cellRow < 0 || column >= MaxColumns)
            return fail(QStringLiteral("повреждена книга: ячейка вне строки"));
        const QString type = a.value(QLatin1String("t")).toString();
        QString value;
        bool hasValue = false;
        // Each child of <c> is read until the cell's end element; children other than v and is are
        // skipped whole.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                value = readStringItem(xml);
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        // A cell with neither v nor is holds no value and is dropped.
        if (!hasValue)
            continue;
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= m_sharedStrings.size())
                return fail(QStringLiteral("повреждена книга: строка %1 вне таблицы строк").arg(value.left(20)));
            text = m_sharedStrings.at(i);
        } else if (type == QLatin1String("b")) {
            // Any value other than "1" reads as FALSE.
            text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            // Text that does not parse as a number is kept as written.
            text = ok ? WorkbookSheet::numberText(number) : value;
        } else {
            text = value; // inlineStr, str (formula text), e (error code such as #N/A)
        }
        if (text.isEmpty())
            continue;
        // Only a cell with a value counts: styled empty cells may lie anywhere.
        if (cellRow >= WorkbookSheet::MaxRows)
            return fail(WorkbookSheet::tooManyRows(cellRow));
        // The cell is refused when UsedColumns::note rejects its column.
        if (!columns.note(column))
            return fail(UsedColumns::tooMany());
        cells.append({cellRow, column, text});
    }
    if (failed(part, xml))
        return false;

    // sheet is written only here, so on any earlier failure the caller's sheet is left as it was.
    sheet.name = m_sheetNames.at(index);
    sheet.fill(cells, columns);
    return true;
}

#include "goods/XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace
{
constexpr int MaxRows = 1048576; // the largest sheet a workbook can hold

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// The whole of one entry; a missing entry gives *found = false.
bool readEntry(zip_t *archive, const QString &name, QByteArray &data, bool *found, QString *error)
{
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        *found = false;
        return true;
    }
    *found = true;
    zip_file_t *file = zip_fopen(archive, entry.constData(), 0);
    if (!file) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return false;
    }
    data.resize(qsizetype(st.size));
    const zip_int64_t got = zip_fread(file, data.data(), st.size);
    if (got != zip_int64_t(st.size)) {
        *error = QString::fromUtf8(zip_file_strerror(file));
        zip_fclose(file);
        return false;
    }
    zip_fclose(file);
    return true;
}

// "C12" → column 2 (0-based), row 11 (0-based); false when not a cell reference.
bool parseReference(QStringView ref, int &row, int &column)
{
    int i = 0;
    column = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --column;
    return i > 0 && ok && row >= 0 && column >= 0 && column < 16384;
}

// Concatenated <t> texts of an <si> or <is> element (rich text runs included,
// phonetic runs left out); the reader stands on its start element.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    int phoneticDepth = 0;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == phoneticDepth)
                phoneticDepth = 0;
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("t")) {
                const QString part = xml.readElementText(); // consumes its end element
                if (phoneticDepth == 0)
                    text += part;
            } else {
                ++depth;
                if (xml.name() == QLatin1String("rPh") && phoneticDepth == 0)
                    phoneticDepth = depth;
            }
        }
    }
    return text;
}
} // namespace

bool XlsxReader::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool XlsxReader::open(const QString &path)
{
    m_path = path;
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_sharedStrings.clear();
    m_error.clear();

    int code = 0;
    Zip archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        return fail(text);
    }

    QByteArray data;
    bool found = false;
    QString error;
    // Relationship ids of the workbook → parts.
    QHash<QString, QString> targets;
    if (!readEntry(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), data, &found, &error))
        return fail(error);
    if (!found)
        return fail(QStringLiteral("файл не является книгой xlsx"));
    QXmlStreamReader rels(data);
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                target = target.mid(1);
            else
                target.prepend(QStringLiteral("xl/"));
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    if (rels.hasError())
        return fail(QStringLiteral("повреждена книга: %1").arg(rels.errorString()));

    if (!readEntry(archive.get(), QStringLiteral("xl/workbook.xml"), data, &found, &error))
        return fail(error);
    if (!found)
        return fail(QStringLiteral("файл не является книгой xlsx"));
    QXmlStreamReader book(data);
    while (!book.atEnd()) {
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet")) {
            const QXmlStreamAttributes a = book.attributes();
            QString id;
            for (const QXmlStreamAttribute &attr : a)
                if (attr.name() == QLatin1String("id")) // r:id, whatever the prefix
                    id = attr.value().toString();
            m_sheetNames << a.value(QLatin1String("name")).toString();
            m_sheetParts << targets.value(id);
        }
    }
    if (book.hasError())
        return fail(QStringLiteral("повреждена книга: %1").arg(book.errorString()));
    if (m_sheetNames.isEmpty())
        return fail(QStringLiteral("в книге нет листов"));

    if (!readEntry(archive.get(), QStringLiteral("xl/sharedStrings.xml"), data, &found, &error))
        return fail(error);
    if (found) {
        QXmlStreamReader strings(data);
        while (!strings.atEnd()) {
            if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("si"))
                m_sharedStrings << readStringItem(strings);
        }
        if (strings.hasError())
            return fail(QStringLiteral("повреждена книга: %1").arg(strings.errorString()));
    }
    return true;
}

bool XlsxReader::readSheet(int index, WorkbookSheet &sheet)
{
    if (index < 0 || index >= m_sheetParts.size())
        return fail(QStringLiteral("в книге нет листа %1").arg(index + 1));
    int code = 0;
    Zip archive(zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code));
    if (!archive)
        return fail(QStringLiteral("файл книги недоступен"));
    QByteArray data;
    bool found = false;
    QString error;
    if (!readEntry(archive.get(), m_sheetParts.at(index), data, &found, &error))
        return fail(error);
    if (!found)
        return fail(QStringLiteral("повреждена книга: нет листа \"%1\"").arg(m_sheetNames.at(index)));

    struct Cell {
        int row, column;
        QString text;
    };
    QList<Cell> cells;
    int lastRow = -1, lastColumn = -1;
    int row = -1;
    int previousColumn = -1;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            // Rows and cells may leave out their references; they then follow the previous one.
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            previousColumn = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        int cellRow = row, column = previousColumn + 1;
        const QStringView ref = a.value(QLatin1String("r"));
        if (!ref.isEmpty() && !parseReference(ref, cellRow, column))
            return fail(QStringLiteral("повреждена книга: ссылка на ячейку \"%1\"").arg(ref.toString()));
        previousColumn = column;
        if (cellRow < 0 || cellRow >= MaxRows)
            return fail(QStringLiteral("повреждена книга: ячейка вне строки"));
        const QString type = a.value(QLatin1String("t")).toString();
        QString value;
        bool hasValue = false;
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
        if (!hasValue)
            continue;
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= m_sharedStrings.size())
                return fail(QStringLiteral("повреждена книга: строка %1 вне таблицы строк").arg(value));
            text = m_sharedStrings.at(i);
        } else if (type == QLatin1String("b")) {
            text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            text = ok ? WorkbookSheet::numberText(number) : value;
        } else {
            text = value; // inlineStr, str (formula text), e (error code such as #N/A)
        }
        if (text.isEmpty())
            continue;
        lastRow = qMax(lastRow, cellRow);
        lastColumn = qMax(lastColumn, column);
        cells.append({cellRow, column, text});
    }
    if (xml.hasError())
        return fail(QStringLiteral("повреждена книга: %1").arg(xml.errorString()));

    if (qint64(lastRow + 1) * (lastColumn + 1) > WorkbookSheet::MaxCells)
        return fail(QStringLiteral("лист слишком велик"));
    sheet.name = m_sheetNames.at(index);
    sheet.rows.clear();
    const QStringList emptyRow(lastColumn + 1, QString());
    sheet.rows.fill(emptyRow, lastRow + 1);
    for (const Cell &cell : cells)
        sheet.rows[cell.row][cell.column] = cell.text;
    return true;
}

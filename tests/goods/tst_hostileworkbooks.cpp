#include "goods/WorkbookFile.h"
#include "goods/XlsChildReader.h"

#include <QtEndian>
#include <QtTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace
{
// A zip archive written byte by byte, so that an entry can declare any size and
// carry any deflate stream.
class CraftedZip
{
public:
    // An entry stored as it is.
    void addStored(const QByteArray &name, const QByteArray &data)
    {
        add(name, 0, data, data.size(), crc(data));
    }
    // An entry whose deflate data and declared size are given.
    void addDeflated(const QByteArray &name, const QByteArray &deflated, quint64 declaredSize)
    {
        add(name, 8, deflated, declaredSize, 0);
    }
    void save(const QString &path) const
    {
        QByteArray central;
        for (const Entry &e : m_entries)
            central += header(e, true);
        QByteArray end;
        put32(end, 0x06054b50);
        put16(end, 0);
        put16(end, 0);
        put16(end, quint16(m_entries.size()));
        put16(end, quint16(m_entries.size()));
        put32(end, quint32(central.size()));
        put32(end, quint32(m_local.size()));
        put16(end, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_local + central + end);
    }

private:
    struct Entry {
        QByteArray name;
        quint16 method;
        quint64 compressed, size;
        quint32 crc, offset;
    };
    static quint32 crc(const QByteArray &d)
    {
        return quint32(crc32(0, reinterpret_cast<const Bytef *>(d.constData()), uInt(d.size())));
    }
    static void put16(QByteArray &out, quint16 v) { out.append(reinterpret_cast<const char *>(&v), 2); }
    static void put32(QByteArray &out, quint32 v) { out.append(reinterpret_cast<const char *>(&v), 4); }
    static void put64(QByteArray &out, quint64 v) { out.append(reinterpret_cast<const char *>(&v), 8); }

    // A local or central header; a size beyond 32 bits goes into a zip64 field.
    static QByteArray header(const Entry &e, bool central)
    {
        const bool wide = e.size >= 0xFFFFFFFFu;
        QByteArray extra;
        if (wide) {
            put16(extra, 1);
            put16(extra, central ? 8 : 16);
            put64(extra, e.size);
            if (!central)
                put64(extra, e.compressed);
        }
        QByteArray out;
        put32(out, central ? 0x02014b50 : 0x04034b50);
        if (central)
            put16(out, 45);
        put16(out, wide ? 45 : 20);
        put16(out, 0);
        put16(out, e.method);
        put32(out, 0);
        put32(out, e.crc);
        put32(out, wide && !central ? 0xFFFFFFFFu : quint32(e.compressed));
        put32(out, wide ? 0xFFFFFFFFu : quint32(e.size));
        put16(out, quint16(e.name.size()));
        put16(out, quint16(extra.size()));
        if (central) {
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            put32(out, e.offset);
        }
        return out + e.name + extra;
    }
    void add(const QByteArray &name, quint16 method, const QByteArray &data, quint64 size, quint32 sum)
    {
        Entry e{name, method, quint64(data.size()), size, sum, quint32(m_local.size())};
        m_local += header(e, false) + data;
        m_entries << e;
    }

    QByteArray m_local;
    QList<Entry> m_entries;
};

// Raw deflate, piece by piece: each call compresses `in` and flushes.
class RawDeflate
{
public:
    RawDeflate() { deflateInit2(&m_z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY); }
    ~RawDeflate() { deflateEnd(&m_z); }
    QByteArray operator()(const QByteArray &in, int flush)
    {
        QByteArray out(int(deflateBound(&m_z, uLong(in.size()))) + 64, '\0');
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        m_z.avail_in = uInt(in.size());
        m_z.next_out = reinterpret_cast<Bytef *>(out.data());
        m_z.avail_out = uInt(out.size());
        deflate(&m_z, flush);
        out.resize(out.size() - qsizetype(m_z.avail_out));
        return out;
    }

private:
    z_stream m_z{};
};

QByteArray deflated(const QByteArray &data)
{
    return RawDeflate()(data, Z_FINISH);
}

// Raw deflate of a sheet that opens and then holds `count` MiB of empty
// elements, in about 1 KB per MiB: each MiB is compressed after a full flush,
// so its bytes repeat.
QByteArray bombDeflated(int count)
{
    const QByteArray mib = QByteArray("<x/>").repeated(256 * 1024);
    RawDeflate run;
    const QByteArray first = run("<worksheet><sheetData>" + mib, Z_FULL_FLUSH);
    const QByteArray next = run(mib, Z_FULL_FLUSH);
    return first + next.repeated(count - 1) + run({}, Z_FINISH);
}

const QByteArray Rels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const QByteArray Book = "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
                        "</sheets></workbook>";

QByteArray sheetXml(const QByteArray &rows)
{
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}
} // namespace

class TestHostileWorkbooks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { XlsChildReader::setTimeLimit(60s); }

    // Crafted .xlsx files: each is refused with a reason, in bounded memory and
    // time, or read by the cells it really holds.
    void craftedXlsx_data()
    {
        QTest::addColumn<QByteArray>("sheet");       // deflate data of the sheet part
        QTest::addColumn<quint64>("declaredSize");    // the size its headers claim
        QTest::addColumn<QString>("reason");          // a part of the refusal; empty: read
        const QByteArray oneCell = sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                                            "<row r=\"2\"><c r=\"B2\"><v>7</v></c></row>");
        // 5 KB that declare a 2^50-byte part: once the reader sized its buffer by it.
        QTest::newRow("declared 2^50 bytes") << deflated(oneCell) << (quint64(1) << 50) << QString();
        // 3 MB that inflate to 3 GiB.
        QTest::newRow("zip bomb") << bombDeflated(3072) << quint64(3072) * 1024 * 1024
                                  << QStringLiteral("часть книги больше 128 МБ");
        // A small part that inflates far beyond its size.
        QTest::newRow("ratio") << bombDeflated(8) << quint64(8) * 1024 * 1024
                               << QStringLiteral("сжата более чем в 200 раз");
        const QByteArray deep = sheetXml("<row r=\"200000\"><c><v>1</v></c></row>");
        QTest::newRow("row 200000") << deflated(deep) << quint64(deep.size())
                                    << QStringLiteral("лист больше таблицы товаров");
        // Numbers past the range of an int once overflowed.
        for (const char *ref : {"A2147483648", "A-2147483648", "ZZZZZZZ1", "A0"}) {
            const QByteArray bad = sheetXml(QByteArray("<row><c r=\"") + ref + "\"><v>1</v></c></row>");
            QTest::newRow(ref) << deflated(bad) << quint64(bad.size()) << QStringLiteral("ссылка на ячейку");
        }
        for (const char *row : {"2147483648", "2147483647", "-1", "0"}) {
            const QByteArray bad = sheetXml(QByteArray("<row r=\"") + row + "\"><c><v>1</v></c></row><row/>");
            QTest::newRow(row) << deflated(bad) << quint64(bad.size()) << QStringLiteral("номер строки");
        }
    }
    void craftedXlsx()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(quint64, declaredSize);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("crafted.xlsx"));
        CraftedZip zip;
        zip.addStored("xl/_rels/workbook.xml.rels", Rels);
        zip.addStored("xl/workbook.xml", Book);
        zip.addDeflated("xl/worksheets/sheet1.xml", sheet, declaredSize);
        zip.save(path);
        QVERIFY(QFileInfo(path).size() < 4 * 1024 * 1024);

        WorkbookSheet read;
        QString error;
        const bool ok = WorkbookFile::readFirstSheet(path, read, &error);
        if (reason.isEmpty()) {
            // The stream is read to its end, whatever the headers claim; the
            // check sum of a crafted entry may then refuse it.
            if (ok)
                QCOMPARE(read.rows, (QList<QStringList>{{u"x"_s, u""_s}, {u""_s, u"7"_s}}));
            else
                QVERIFY(!error.isEmpty());
        } else {
            QVERIFY(!ok);
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
    }

    // One value in the sheet's last column costs one column, not 16,384: it
    // follows the goods columns.
    void farCellFollowsTheGoodsColumns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("far.xlsx"));
        const QByteArray far = sheetXml("<row r=\"3\"><c r=\"XFD3\"><v>1</v></c><c r=\"B3\"><v>2</v></c></row>");
        CraftedZip zip;
        zip.addStored("xl/_rels/workbook.xml.rels", Rels);
        zip.addStored("xl/workbook.xml", Book);
        zip.addStored("xl/worksheets/sheet1.xml", far);
        zip.save(path);
        WorkbookSheet read;
        QString error;
        QVERIFY2(WorkbookFile::readFirstSheet(path, read, &error), qPrintable(error));
        QCOMPARE(read.rowCount(), 3);
        QCOMPARE(read.columnCount(), 11);
        QCOMPARE(read.cell(2, 1), u"2"_s);
        QCOMPARE(read.cell(2, 10), u"1"_s);
    }

    // The .xls reader runs in a process of its own: whatever that process does
    // ends in a reason, never in a fault of the program.
    void xlsReaderFailures_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << QStringLiteral("завершилась аварийно");
        QTest::newRow("endless") << QByteArray("exec sleep 30") << QStringLiteral("не прочитана за 0.5 с");
        QTest::newRow("cut answer") << QByteArray("printf '\\001\\000\\000'") << QStringLiteral("неполный ответ");
        // A count far beyond the answer's bytes is refused before anything is allocated.
        QTest::newRow("huge count") << QByteArray("printf '\\001\\000\\000\\000\\000\\377\\377\\377\\177'")
                                    << QStringLiteral("неполный ответ");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("не запускается программа чтения");
    }
    void xlsReaderFailures()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString reader = dir.filePath(QStringLiteral("reader"));
        if (!script.isEmpty()) {
            QFile file(reader);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + script + "\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray saved = qgetenv("ORNETA_XLS_READER");
        qputenv("ORNETA_XLS_READER", reader.toUtf8());
        XlsChildReader::setTimeLimit(500ms);
        WorkbookSheet sheet;
        QString error;
        const bool ok = XlsChildReader::readFirstSheet(
            qEnvironmentVariable("ORNETA_FIXTURES") + QStringLiteral("/goods-mixed.xls"), sheet, &error);
        qputenv("ORNETA_XLS_READER", saved);
        QVERIFY(!ok);
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestHostileWorkbooks)
#include "tst_hostileworkbooks.moc"

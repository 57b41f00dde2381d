/*
 * Tests GoodsCsv, which turns a GoodsGrid into bytes with encode, turns bytes back into lines with
 * decode, fills a grid with load, and reads and saves files with read and save. The checks cover
 * the whole default grid written in windows-1251 with CR LF line ends and no byte-order mark,
 * recognition of UTF-8 and UTF-16LE marks, quoting, and line breaks inside quoted fields. An
 * incremental LineReader must give the same lines as decode when text arrives one character at a
 * time. Failing read and save calls must report the path in native separators and leave the
 * caller's lines and an earlier file as they were.
 */
#include "goods/GoodsCsv.h"
#include "goods/GoodsGrid.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestGoodsCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeGridInWindows1251();
    void roundTrip();
    void decode_data();
    void decode();
    void lineBreaksInCellsRoundTrip();
    void readFailures_data();
    void readFailures();
    void loadShapesTheGrid();
    void saveFailureKeepsTheOldFile();
};

// A fresh grid has 10000 rows of 10 columns, so encoding it gives 10000 CR LF lines: the titles
// first, then rows of nine separators for ten empty fields.
void TestGoodsCsv::wholeGridInWindows1251()
{
    GoodsGrid grid;
    const QByteArray bytes = GoodsCsv::encode(grid);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Splitting on LF leaves the CR on each piece, which is why every expected line ends in \r.
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 10001); // 10000 lines and the empty rest after the last LF
    QCOMPARE(lines.last(), QByteArray());
    QStringEncoder cp1251("windows-1251");
    QCOMPARE(lines[0], cp1251.encode(GoodsGrid::titles().join(u';') + u'\r'));
    QCOMPARE(lines[1], QByteArray(";;;;;;;;;\r"));
    QCOMPARE(QByteArray(lines[0]).left(3), QByteArray("\xEA\xEE\xE4")); // "код"
}

void TestGoodsCsv::roundTrip()
{
    GoodsGrid grid;
    // Row 1 has a separator and quotes inside the name, a lone space and an empty field; row 2
    // gives only five texts, so its remaining columns stay empty.
    grid.setRowTexts(1, {u"5"_s, u" "_s, u"Пиво; \"Львівське\""_s, u"12.50"_s, u""_s, u"2"_s});
    grid.setRowTexts(2, {u"6"_s, u"2203"_s, u"\""_s, u";"_s, u"a b "_s});
    grid.setRows(4);
    const QByteArray bytes = GoodsCsv::encode(grid);
    // A field holding ';' or '"' is wrapped in quotes with its quotes doubled, while the lone
    // space and 12.50 go out bare; the ten fields 5, space, name, 12.50, empty, 2 and four empties
    // need nine separators.
    QVERIFY(bytes.contains("5; ;\"\xCF\xE8\xE2\xEE; \"\"\xCB\xFC\xE2\xB3\xE2\xF1\xFC\xEA\xE5\"\"\";12.50;;2;;;;\r\n"));

    GoodsGrid back;
    // Loading into a new grid must rebuild the shape from the text alone: four lines give four
    // rows and the title line gives ten columns.
    GoodsCsv::load(back, GoodsCsv::decode(bytes));
    QCOMPARE(back.rows(), 4);
    QCOMPARE(back.columns(), 10);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(back.rowTexts(r), grid.rowTexts(r));
}

void TestGoodsCsv::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("lines");
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF\xD0\xBA\xD0\xBE\xD0\xB4;x\r\n")
                                         << QList<QStringList>{{u"код"_s, u"x"_s}};
    QTest::newRow("UTF-16LE with its mark")
        << QByteArray("\xFF\xFE\x3A\x04;\x00y\x00\n\x00", 10) << QList<QStringList>{{u"к"_s, u"y"_s}};
    QTest::newRow("cp1251 without a mark") << QByteArray("\xEA\xEE\xE4") << QList<QStringList>{{u"код"_s}};
    QTest::newRow("line ends CR LF, CR, LF")
        << QByteArray("a\r\nb\rc\nd") << QList<QStringList>{{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}};
    // An empty line gives an empty list rather than one empty field, while a lone ';' gives two
    // empty fields.
    QTest::newRow("empty line has no fields, ';' at the end an empty one")
        << QByteArray("a;\r\n\r\n;") << QList<QStringList>{{u"a"_s, u""_s}, {}, {u""_s, u""_s}};
    QTest::newRow("quoted fields") << QByteArray("\"a;\"\"b\"\";c\";\" x \";d e ")
                                   << QList<QStringList>{{u"a;\"b\";c"_s, u" x "_s, u"d e "_s}};
    QTest::newRow("line breaks inside quotes belong to the field")
        << QByteArray("1;\"a\r\nb\";\"c\rd\ne\"\r\n2;x\r\n")
        << QList<QStringList>{{u"1"_s, u"a\r\nb"_s, u"c\rd\ne"_s}, {u"2"_s, u"x"_s}};
    // Text after a closing quote is appended to the field, a quote in the middle of a bare field
    // is kept as a character, and the final pair of quotes is one empty quoted field.
    QTest::newRow("text after a closing quote, a quote inside a plain field")
        << QByteArray("\"a\"b;c\"d\r\n\"\"") << QList<QStringList>{{u"ab"_s, u"c\"d"_s}, {u""_s}};
    QTest::newRow("a quote left open runs to the end")
        << QByteArray("1;\"a\r\nb") << QList<QStringList>{{u"1"_s, u"a\r\nb"_s}};
}

void TestGoodsCsv::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, lines);
    QCOMPARE(GoodsCsv::decode(bytes), lines);
    // The same lines when the text arrives one character at a time.
    if (QStringConverter::encodingForData(bytes))
        return;
    // Only data without a mark reaches this point, so decoding as windows-1251 matches what decode
    // chose; feeding one QChar per call makes quotes and CR LF pairs span separate calls.
    QStringDecoder cp1251("windows-1251");
    const QString text = cp1251.decode(bytes);
    GoodsCsv::LineReader reader;
    for (QChar c : text)
        reader.feed(QStringView(&c, 1));
    // finish hands back the last line even when it has no line end, as in the "d" and open-quote
    // rows.
    QCOMPARE(reader.finish(), lines);
}

void TestGoodsCsv::lineBreaksInCellsRoundTrip()
{
    GoodsGrid grid;
    // Cells holding CR LF, a lone LF and a lone CR must be quoted and written byte for byte, so
    // after decoding the breaks stay inside their fields instead of ending the line.
    grid.setRowTexts(1, {u"5"_s, u""_s, u"Пиво\r\nсвітле"_s, u"12.50"_s});
    grid.setRowTexts(2, {u"6"_s, u""_s, u"a\nb;c"_s, u"1"_s});
    grid.setRowTexts(3, {u"7"_s, u""_s, u"x\ry"_s, u" "_s});
    grid.setRows(5);
    const QByteArray bytes = GoodsCsv::encode(grid);
    QVERIFY(bytes.contains("6;;\"a\nb;c\";1;"));
    QVERIFY(bytes.contains("7;;\"x\ry\"; ;"));

    GoodsGrid back;
    GoodsCsv::load(back, GoodsCsv::decode(bytes));
    QCOMPARE(back.rows(), 5);
    for (int r = 0; r < 5; ++r)
        QCOMPARE(back.rowTexts(r), grid.rowTexts(r));
}

void TestGoodsCsv::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "none.csv"
                             << "файл не найден";
    QTest::newRow("a folder") << "folder.csv"
                              << "это папка, а не файл";
}

void TestGoodsCsv::readFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The folder is made in every run so the "a folder" row can find it; in the "missing" row it
    // simply goes unused.
    QVERIFY(QDir(dir.path()).mkdir(u"folder.csv"_s));
    QList<QStringList> lines{{u"kept"_s}};
    QString error;
    // read must fail without touching lines; the message is the native path, ": " and the reason
    // from the data row.
    QVERIFY(!GoodsCsv::read(dir.filePath(name), lines, &error));
    QCOMPARE(error, QDir::toNativeSeparators(dir.filePath(name)) + QStringLiteral(": ") + reason);
    QCOMPARE(lines, QList<QStringList>{{u"kept"_s}});
}

void TestGoodsCsv::loadShapesTheGrid()
{
    GoodsGrid grid;
    grid.setRowTexts(2, {u"keep"_s, u"me"_s});
    grid.setEdited(0, 3, true);
    // Twelve title fields widen the grid to 12 columns and four lines set four rows; the third
    // line is empty, so row 2 keeps its earlier texts, and loading clears the edited mark on row
    // 3.
    const QByteArray file("a;b;c;d;e;f;g;h;i;j;k;l\r\n1;x\r\n\r\n4;y\r\n");
    GoodsCsv::load(grid, GoodsCsv::decode(file));
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.columns(), 12);
    QCOMPARE(grid.cell(11, 0), QStringLiteral("l"));
    QCOMPARE(grid.cell(2, 1), QString()); // cells right of the last field keep theirs (empty here)
    QCOMPARE(grid.rowTexts(2).mid(0, 2), QStringList({u"keep"_s, u"me"_s})); // the empty line
    QCOMPARE(grid.cell(0, 3), QStringLiteral("4"));
    QVERIFY(!grid.isEdited(0, 3));

    // Loading no lines shrinks the grid to a single row, and row 0 keeps the titles of the
    // previous load because nothing overwrites them.
    GoodsCsv::load(grid, {});
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.cell(0, 0), QStringLiteral("a"));
}

void TestGoodsCsv::saveFailureKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"goods.csv"_s);
    GoodsGrid grid;
    grid.setRows(2);
    QString error;
    // The first save creates the file; the second targets a folder that does not exist and must
    // fail with a message, after which the first file still reads back as the two rows of the
    // grid.
    QVERIFY(GoodsCsv::save(grid, path, &error));
    QVERIFY(!GoodsCsv::save(grid, dir.filePath(u"missing/goods.csv"_s), &error));
    QVERIFY(!error.isEmpty());
    QList<QStringList> lines;
    QVERIFY(GoodsCsv::read(path, lines));
    QCOMPARE(lines.size(), 2);
    QVERIFY(!GoodsCsv::read(dir.filePath(u"none.csv"_s), lines, &error));
}

QTEST_GUILESS_MAIN(TestGoodsCsv)
#include "tst_goodscsv.moc"

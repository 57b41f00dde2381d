/*
 * Tests reading and writing goods workbooks. XlsxWriter saves a list of text rows under one sheet
 * name; XlsxReader and WorkbookFile read a sheet back into a WorkbookSheet whose cells are all
 * text. Broken, missing or mislabelled files must fail with a non-empty error text. Fixture files
 * come from the folder named by ORNETA_FIXTURES.
 */
#include "goods/WorkbookFile.h"
#include "goods/XlsxReader.h"
#include "goods/XlsxWriter.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestWorkbook : public QObject
{
    Q_OBJECT
private:
    static QString fixture(const char *name)
    {
        return qEnvironmentVariable("ORNETA_FIXTURES") + QLatin1Char('/') + QLatin1String(name);
    }

private Q_SLOTS:
    void roundTripKeepsEveryCellAsText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("goods.xlsx"));
        // 15000 rows of 10 empty cells: only the first two rows and one cell of the last get text,
        // so the blank rows in between must be kept for the last row to come back at its place.
        QList<QStringList> rows(15000, QStringList(10, QString()));
        rows[0] = QStringList{u"код"_s,    u"УкТ ЗеТ"_s, u"название"_s, u"цена"_s,    u"отдел"_s,
                              u"группа"_s, u"налог"_s,   u"кол-во"_s,   u"признак"_s, u"штрих код"_s};
        rows[1] = QStringList{
            u"007"_s, u"2203000000"_s, u" Пиво \"Light\"; 0,5"_s, u"12.50"_s, u"1"_s, u""_s, u"А"_s, u"1.000"_s, u"0"_s,
            u""_s};
        // A 13-digit barcode in the very last cell checks that a long digit string comes back
        // unchanged and that the used area reaches that cell.
        rows[14999][9] = QStringLiteral("4820000000000");
        QString error;
        // The sheet name is passed apart from the rows; the reader must return it as the only
        // sheet.
        QVERIFY2(XlsxWriter::write(path, QStringLiteral("ПБ4101234567"), rows, &error), qPrintable(error));

        XlsxReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("ПБ4101234567")});
        WorkbookSheet sheet;
        QVERIFY2(reader.readSheet(0, sheet), qPrintable(reader.errorString()));
        QCOMPARE(sheet.rowCount(), 15000);
        QCOMPARE(sheet.columnCount(), 10);
        QCOMPARE(sheet.rows.at(0), rows.at(0));
        // Texts that look like numbers stay as written: leading zeros and decimals kept.
        QCOMPARE(sheet.rows.at(1), rows.at(1));
        QCOMPARE(sheet.cell(14999, 9), QStringLiteral("4820000000000"));
        // A row with no text at all still reads as empty strings.
        QCOMPARE(sheet.cell(500, 2), QString());
    }

    void aFailedSaveLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("goods.xlsx"));
        QVERIFY(XlsxWriter::write(path, QStringLiteral("PPO"), {{u"a"_s}}));
        // The file's bytes before the failing save, kept to compare with after it.
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QString error;
        // Square brackets are not allowed in an xlsx sheet name, so this save fails; the earlier
        // file must stay byte for byte the same.
        QVERIFY(!XlsxWriter::write(path, QStringLiteral("bad[name]"), {{u"b"_s}}, &error));
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // A folder that does not exist also fails the save rather than being created.
        QVERIFY(!XlsxWriter::write(dir.filePath(QStringLiteral("missing/dir/x.xlsx")), QStringLiteral("PPO"),
                                   {{u"b"_s}}, &error));
    }

    // Thirty columns reach past column Z, where xlsx column letters become two letters.
    void wideGridsExport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
        QStringList row;
        for (int c = 0; c < 30; ++c)
            row << QString::number(c);
        QVERIFY(XlsxWriter::write(path, QStringLiteral("PPO"), {row}));
        WorkbookSheet sheet;
        QString error;
        QVERIFY(WorkbookFile::readFirstSheet(path, sheet, &error));
        QCOMPARE(sheet.rows.at(0), row);
    }

    // A chosen path gets ".xlsx" only when its file name has no extension. ".xls" is kept as
    // chosen, and a dot in a folder name does not count as an extension.
    void withExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "/d/PPO_14-12-26"
                                      << "/d/PPO_14-12-26.xlsx";
        QTest::newRow("xlsx") << "/d/goods.xlsx"
                              << "/d/goods.xlsx";
        QTest::newRow("xls kept") << "/d/goods.xls"
                                  << "/d/goods.xls";
        QTest::newRow("dotted folder") << "/d/v1.2/goods"
                                       << "/d/v1.2/goods.xlsx";
    }
    void withExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(XlsxWriter::withExtension(chosen), saved);
    }

    // A workbook written by another program. Every value comes back as text: a number as 12.5, a
    // boolean as TRUE. The second sheet is read by its index, 1.
    void readsWorkbooksOfOtherPrograms()
    {
        XlsxReader reader;
        QVERIFY2(reader.open(fixture("other-program.xlsx")), qPrintable(reader.errorString()));
        QCOMPARE(reader.sheetNames(), (QStringList{QStringLiteral("Товары"), QStringLiteral("Второй")}));
        WorkbookSheet sheet;
        QVERIFY2(reader.readSheet(0, sheet), qPrintable(reader.errorString()));
        // Row 5 holds only a formatted empty cell: the used area ends at row 3.
        QCOMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.columnCount(), 6);
        QCOMPARE(sheet.rows.at(0), (QStringList{u"код"_s, u"УкТ ЗеТ"_s, u""_s, u""_s, u""_s, u""_s}));
        QCOMPARE(sheet.rows.at(1),
                 (QStringList{u"12"_s, u"Молоко 2,5% "_s, u"12.5"_s, u""_s, u"4820000000000"_s, u"TRUE"_s}));
        QCOMPARE(sheet.rows.at(2), (QStringList{u"0.3"_s, u"2203000000#Пиво"_s, u""_s, u"2 шт"_s, u""_s, u""_s}));
        QVERIFY(reader.readSheet(1, sheet));
        QCOMPARE(sheet.rows, (QList<QStringList>{{u"a"_s, u"1"_s}}));
    }

    // A legacy .xls: the sheet name comes from the file, numbers and texts in one sheet all come
    // back as text, and the leading spaces of a name are kept.
    void readsLegacyWorkbooks()
    {
        WorkbookSheet sheet;
        QString error;
        QVERIFY2(WorkbookFile::readFirstSheet(fixture("goods-mixed.xls"), sheet, &error), qPrintable(error));
        QCOMPARE(sheet.name, QStringLiteral("ПБ4101"));
        QCOMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.columnCount(), 9);
        QCOMPARE(sheet.rows.at(1), (QStringList{u"12"_s, u"2203000000#  Пиво светлое"_s, u"25.5"_s, u"1"_s, u"1"_s,
                                                u"А"_s, u"0"_s, u"0"_s, u"4820000000000"_s}));
        QCOMPARE(sheet.rows.at(2),
                 (QStringList{u"3"_s, u"1905"_s, u"Хлеб"_s, u"12"_s, u"1"_s, u"2"_s, u"Б"_s, u"1.25"_s, u""_s}));
    }

    // The format is taken from what the file holds, not from its extension: an xlsx saved under a
    // .xls name still reads.
    void anXlsxUnderAnXlsNameOpens()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("goods.xls"));
        QVERIFY(XlsxWriter::write(path, QStringLiteral("PPO"), {{u"код"_s}, {u"1"_s}}));
        WorkbookSheet sheet;
        QString error;
        QVERIFY2(WorkbookFile::readFirstSheet(path, sheet, &error), qPrintable(error));
        QCOMPARE(sheet.rowCount(), 2);
    }

    // Each kind of broken input (a cut zip, a cut sheet, plain text under .xls, a missing file)
    // must fail with some error text.
    void brokenFilesGiveAReason_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("truncated zip") << "broken-truncated.xlsx";
        QTest::newRow("sheet cut off") << "broken-sheet.xlsx";
        QTest::newRow("text named xls") << "broken-text.xls";
        QTest::newRow("missing") << "no-such-file.xlsx";
    }
    void brokenFilesGiveAReason()
    {
        QFETCH(QString, file);
        WorkbookSheet sheet;
        QString error;
        // toUtf8 gives the const char* that fixture takes; the temporary QByteArray lives until
        // the end of the statement.
        QVERIFY(!WorkbookFile::readFirstSheet(fixture(file.toUtf8().constData()), sheet, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"

/*
 * Tests GoodsWorkbookCommands, which saves the goods grid to an .xlsx workbook and loads one back
 * through a file prompt. RecordingPrompts answers file dialogs from a queue and records every
 * prompt and message. A test therefore enqueues a path, runs save, or chooseFile then loadFile,
 * and checks the messages, log lines and grid. Loading sorts goods by numeric code, splits
 * "UktZed#Name" cells into two columns, drops the empty columns before a far-right note, and
 * refuses unreadable or too-wide files without touching the grid. XlsxWriter builds the input
 * sheets, and XlsxReader inspects the saved ones.
 */
#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsWorkbookCommands.h"
#include "goods/XlsxReader.h"
#include "goods/XlsxWriter.h"
#include "register/RegisterPanel.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestGoodsWorkbookCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void roundTripSortsAndKeepsEveryRow();
    void sheetLayouts_data();
    void sheetLayouts();
    void numericOrderOfManyGoods();
    void wideSheetLoads();
    void failuresKeepTheGrid_data();
    void failuresKeepTheGrid();
    void saveFailureIsReported();

private:
    QString documents() const { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
    // Fixture files come from a folder named by an environment variable. If the variable is unset,
    // the path starts at '/'.
    QString fixture(const QString &name) const { return qEnvironmentVariable("ORNETA_FIXTURES") + u'/' + name; }
    // The queued path answers the file dialog that chooseFile shows. loadFile runs only when that
    // choice is not empty.
    void openFile(GoodsGrid &grid, const QString &path)
    {
        m_prompts.fileAnswers.enqueue(path);
        const QString chosen = GoodsWorkbookCommands::chooseFile(m_context, m_panel);
        if (!chosen.isEmpty())
            GoodsWorkbookCommands::loadFile(m_context, grid, chosen);
    }

    std::unique_ptr<QTemporaryDir> m_home;
    ActivityLog m_log;
    RecordingPrompts m_prompts;
    RegisterPanel m_panel;
    // Declared after m_log and m_prompts, because members are built in declaration order and the
    // context is built from both.
    CommandContext m_context{m_log, m_prompts};
};

void TestGoodsWorkbookCommands::init()
{
    // Each test gets a fresh temporary HOME and no XDG_CONFIG_HOME. On Unix-like systems this
    // makes the documents location resolve under that folder rather than the user's.
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    // Prompts and panel are reset so that queued answers and recorded prompts from one test never
    // reach the next.
    m_prompts = RecordingPrompts();
    m_panel = RegisterPanel();
    Formats::applyRunningFormats();
}

void TestGoodsWorkbookCommands::roundTripSortsAndKeepsEveryRow()
{
    m_panel.serial = QStringLiteral("ПБ4101234567");
    m_panel.foundSerial = QStringLiteral("ПБ4101234567");
    GoodsGrid grid;
    // 15000 rows is more than the 10000 of a fresh grid, so it shows that the workbook carries the
    // row count back.
    grid.setRows(15000);
    QList<QStringList> goods;
    for (int code : {30, 4, 200, 17}) {
        // Names with ';' and quotes, and barcodes with leading zeros such as 004820030, must
        // survive the round trip as text.
        const QStringList row{QString::number(code),
                              u"2203000000"_s,
                              QStringLiteral("Товар %1; \"А\"").arg(code),
                              u"12.50"_s,
                              u"1"_s,
                              u""_s,
                              u"А"_s,
                              u"0"_s,
                              u"0"_s,
                              QStringLiteral("0048200%1").arg(code)};
        grid.setRowTexts(int(goods.size()) + 1, row);
        goods << row;
    }
    // The path is given without an extension, and the saved file is goods.xlsx, so save adds the
    // extension.
    m_prompts.fileAnswers.enqueue(documents() + u"/ПБ4101234567/goods"_s);
    GoodsWorkbookCommands::save(m_context, grid, m_panel);
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Успешно: Данные записаны"));
    // Prompt 0 is the save dialog. It opens in the documents folder and proposes a name inside a
    // subfolder named after the serial, beginning with the serial and an underscore.
    QCOMPARE(m_prompts.prompts.at(0).text, documents());
    QVERIFY(m_prompts.prompts.at(0).fileName.startsWith(documents() + u"/ПБ4101234567/ПБ4101234567_"_s));
    // The last two log lines are the folder, in native separators, and the write marker.
    QCOMPARE(m_log.lines().mid(m_log.lines().size() - 2),
             (QStringList{QDir::toNativeSeparators(documents() + u"/ПБ4101234567"_s), u"запись файла"_s}));
    const QString saved = documents() + u"/ПБ4101234567/goods.xlsx"_s;
    XlsxReader reader;
    QVERIFY(reader.open(saved));
    QCOMPARE(reader.sheetNames(), QStringList{u"ПБ4101234567"_s});

    GoodsGrid loaded;
    // Twelve columns before loading shows that the load sets the column count from the sheet
    // rather than keeping the grid's.
    loaded.setColumns(12); // cut to the sheet's ten columns
    openFile(loaded, saved);
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Успешно: Данные считаны"));
    // Prompt 2 is the open dialog, which comes after the save dialog and the save message. It
    // filters to .xls* files and opens in the serial's folder.
    QCOMPARE(m_prompts.prompts.at(2).fileName, QStringLiteral("*.xls*"));
    QCOMPARE(m_prompts.prompts.at(2).text, documents() + u"/ПБ4101234567"_s);
    QCOMPARE(m_log.lines().last(), QStringLiteral("чтение файла"));
    QCOMPARE(loaded.rows(), 15000);
    QCOMPARE(loaded.columns(), 10);
    QCOMPARE(loaded.rowTexts(0), GoodsGrid::titles());
    // Loading sorts by numeric code, so the expected order is 4, 17, 30, 200.
    std::sort(goods.begin(), goods.end(),
              [](const QStringList &a, const QStringList &b) { return a.at(0).toInt() < b.at(0).toInt(); });
    for (int r = 0; r < goods.size(); ++r)
        QCOMPARE(loaded.rowTexts(r + 1), goods.at(r));
    QCOMPARE(loaded.cell(0, 5), QString());
}

void TestGoodsWorkbookCommands::sheetLayouts_data()
{
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QStringList>>("expected");
    const QStringList titles9 = GoodsGrid::titles().mid(0, 9);
    // A 9-column sheet with "UktZed#Name" in column 1 is split into UktZed and name, giving the
    // 10-column layout with an empty barcode. The rows also come back sorted, 3 before 7, and the
    // spaces after '#' are dropped.
    QTest::newRow("name-prefix, 9 columns")
        << QList<QStringList>{titles9,
                              {u"7"_s, u"2203000000#  Пиво"_s, u"25.50"_s, u"1"_s, u"2"_s, u"А"_s, u"0"_s, u"0"_s},
                              {u"3"_s, u"1905#Хлеб"_s, u"12"_s, u"1"_s, u"1"_s, u"Б"_s, u"1"_s, u"0"_s}}
        << 10
        << QList<QStringList>{
               {u"3"_s, u"1905"_s, u"Хлеб"_s, u"12"_s, u"1"_s, u"1"_s, u"Б"_s, u"1"_s, u"0"_s, u""_s},
               {u"7"_s, u"2203000000"_s, u"Пиво"_s, u"25.50"_s, u"1"_s, u"2"_s, u"А"_s, u"0"_s, u"0"_s, u""_s}};
    // When only some rows carry a prefix, the grid widens by one column once. Prefixed rows split
    // and shift their cells right, and the unprefixed row gets an empty last cell.
    QTest::newRow("mixed, widened once")
        << QList<QStringList>{GoodsGrid::titles(),
                              {u"5"_s, u"1905#Хлеб"_s, u"12"_s, u"1"_s, u"1"_s, u"Б"_s, u"1"_s, u"0"_s, u"0"_s,
                               u"482"_s},
                              {u"2"_s, u"2203"_s, u"Пиво"_s, u"25"_s, u"1"_s, u"2"_s, u"А"_s, u"0"_s, u"0"_s, u"483"_s},
                              {u"9"_s, u"0402#Молоко"_s, u"30"_s, u"1"_s, u"1"_s, u"Б"_s, u"1"_s, u"0"_s, u"0"_s,
                               u"484"_s}}
        << 11
        << QList<QStringList>{
               {u"2"_s, u"2203"_s, u"Пиво"_s, u"25"_s, u"1"_s, u"2"_s, u"А"_s, u"0"_s, u"0"_s, u"483"_s, u""_s},
               {u"5"_s, u"1905"_s, u"Хлеб"_s, u"12"_s, u"1"_s, u"1"_s, u"Б"_s, u"1"_s, u"0"_s, u"0"_s, u"482"_s},
               {u"9"_s, u"0402"_s, u"Молоко"_s, u"30"_s, u"1"_s, u"1"_s, u"Б"_s, u"1"_s, u"0"_s, u"0"_s, u"484"_s}};
}

void TestGoodsWorkbookCommands::sheetLayouts()
{
    QFETCH(QList<QStringList>, sheet);
    QFETCH(int, columns);
    QFETCH(QList<QStringList>, expected);
    const QString path = m_home->filePath(u"sheet.xlsx"_s);
    QVERIFY(XlsxWriter::write(path, u"PPO"_s, sheet));
    GoodsGrid grid;
    openFile(grid, path);
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Успешно: Данные считаны"));
    QCOMPARE(grid.columns(), columns);
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(grid.rowTexts(r + 1), expected.at(r));
    QCOMPARE(grid.cell(0, int(expected.size()) + 1), QString());
}

void TestGoodsWorkbookCommands::numericOrderOfManyGoods()
{
    QList<QStringList> sheet{GoodsGrid::titles()};
    QList<int> codes;
    // 7 has an inverse modulo 1000, so the codes for c = 1..300 are distinct and fall in 1..1000
    // (8, 15, ...). Text order would differ from numeric order, for example "15" before "8".
    for (int c = 1; c <= 300; ++c)
        codes << c * 7 % 1000 + 1;
    // The global generator shuffles the codes differently on each run, so the result must not
    // depend on any one input order.
    std::shuffle(codes.begin(), codes.end(), *QRandomGenerator::global());
    for (int code : codes)
        sheet << QStringList{QString::number(code), u""_s, u"Товар"_s};
    const QString path = m_home->filePath(u"many.xlsx"_s);
    QVERIFY(XlsxWriter::write(path, u"PPO"_s, sheet));
    GoodsGrid grid;
    openFile(grid, path);
    std::sort(codes.begin(), codes.end());
    for (int r = 0; r < 300; ++r)
        QCOMPARE(grid.cell(0, r + 1), QString::number(codes.at(r)));
    QCOMPARE(grid.cell(0, 301), QString());
}

// A note far to the right of the goods loaded before and loads again: the
// empty columns before it are left out, and it follows the goods columns.
void TestGoodsWorkbookCommands::wideSheetLoads()
{
    // The note sits in cell 39, after 35 empty cells. Loading keeps the ten goods columns and puts
    // the note in column 10, making 11 columns in all.
    QStringList goods{u"7"_s, u"2203"_s, u"Пиво"_s, u"25.50"_s};
    goods.resize(40);
    goods[39] = QStringLiteral("проверить цену");
    const QString path = m_home->filePath(u"wide.xlsx"_s);
    QVERIFY(XlsxWriter::write(path, u"PPO"_s, {GoodsGrid::titles(), goods}));
    GoodsGrid grid;
    openFile(grid, path);
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Успешно: Данные считаны"));
    QCOMPARE(grid.columns(), 11);
    QCOMPARE(grid.rowTexts(1), (QStringList{u"7"_s, u"2203"_s, u"Пиво"_s, u"25.50"_s, u""_s, u""_s, u""_s, u""_s, u""_s,
                                            u""_s, u"проверить цену"_s}));
}

void TestGoodsWorkbookCommands::failuresKeepTheGrid_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason"); // how the message ends; empty: any reason
    QTest::newRow("truncated") << fixture(u"broken-truncated.xlsx"_s) << "";
    QTest::newRow("text as xls") << fixture(u"broken-text.xls"_s) << "";
    QTest::newRow("title row only") << "titles-only"
                                    << "в книге нет строк товаров";
    QTest::newRow("33 columns with values") << "wide"
                                            << "в файле больше 32 столбцов с данными";
    // The name-prefix layout adds a column to the 32 of the sheet.
    QTest::newRow("name prefixes past the limit") << "wide prefixes"
                                                  << "в файле больше 32 столбцов с данными";
}

void TestGoodsWorkbookCommands::failuresKeepTheGrid()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    // Sheets for the generated rows are written here, while the two broken fixtures are used as
    // given.
    if (file == u"titles-only"_s) {
        file = m_home->filePath(u"titles.xlsx"_s);
        QVERIFY(XlsxWriter::write(file, u"PPO"_s, {GoodsGrid::titles()}));
    } else if (file.startsWith(u"wide"_s)) {
        QStringList values;
        // "wide" writes 33 numbered cells, one above the 32-column limit. "wide prefixes" writes
        // 32 cells with a prefixed name in column 1, which splits into 33.
        for (int c = 0; c < (file == u"wide"_s ? 33 : 32); ++c)
            values << QString::number(c + 1);
        if (file != u"wide"_s)
            values[1] = QStringLiteral("1905#Хлеб");
        file = m_home->filePath(u"wide.xlsx"_s);
        QVERIFY(XlsxWriter::write(file, u"PPO"_s, {GoodsGrid::titles(), values}));
    }
    GoodsGrid grid;
    // A known row and the row count are taken before loading, so the checks below show that the
    // failed load changed nothing.
    grid.setRowTexts(1, {u"1"_s, u""_s, u"Хлеб"_s});
    const int rows = grid.rows();
    openFile(grid, file);
    // The message names the file.
    const QString start = u"Ошибка: Ошибка чтения файла\n"_s + QDir::toNativeSeparators(file) + u": "_s;
    QVERIFY2(m_prompts.lastMessage().startsWith(start), qPrintable(m_prompts.lastMessage()));
    // The reason after the file name must not be empty, even when any reason is accepted.
    QVERIFY(m_prompts.lastMessage().size() > start.size());
    QVERIFY2(m_prompts.lastMessage().endsWith(reason), qPrintable(m_prompts.lastMessage()));
    QCOMPARE(grid.rows(), rows);
    QCOMPARE(grid.cell(2, 1), QStringLiteral("Хлеб"));
}

void TestGoodsWorkbookCommands::saveFailureIsReported()
{
    GoodsGrid grid;
    // A folder stands where the file should go.
    QDir().mkpath(m_home->filePath(u"taken.xlsx"_s));
    // The answer has no extension, so save targets taken.xlsx. That path is the folder made above,
    // so the write fails.
    m_prompts.fileAnswers.enqueue(m_home->filePath(u"taken"_s));
    GoodsWorkbookCommands::save(m_context, grid, m_panel);
    QVERIFY2(m_prompts.lastMessage().startsWith(u"Ошибка: Ошибка записи файла\n"_s),
             qPrintable(m_prompts.lastMessage()));
}

QTEST_GUILESS_MAIN(TestGoodsWorkbookCommands)
#include "tst_goodsworkbookcommands.moc"

/*
 * Tests GoodsCsvCommands, the open and save actions that wrap GoodsCsv with file dialogs, messages
 * and the activity log. Each test runs with a fresh temporary HOME and with a RecordingPrompts
 * that records every dialog and message and answers file dialogs from a queue; with nothing
 * queued, the dialog counts as cancelled. A RegisterPanel supplies the found serial that names a
 * subfolder of the documents folder. The tests check dialog folders and proposed names, the
 * appended .csv suffix, how the serial is made safe as a folder name, the success and error
 * messages, and the row and column limits past which open refuses a file and leaves the grid
 * unchanged.
 */
#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "goods/GoodsCsvCommands.h"
#include "goods/GoodsGrid.h"
#include "register/RegisterPanel.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestGoodsCsvCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void saveBeforeAnyCheck();
    void saveUnderTheSerialAndAppendCsv();
    void saveFailure();
    void openLoadsTheGrid();
    void wideFileLoads_data();
    void wideFileLoads();
    void openFailureKeepsTheGrid_data();
    void openFailureKeepsTheGrid();
    void cancelDoesNothing();

private:
    // init sets HOME and unsets XDG_CONFIG_HOME before each test, so that this folder is meant to
    // lie under the temporary home.
    QString documents() const { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

    // The folder is recreated in every init; replacing the unique_ptr destroys the previous
    // QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_home;
    ActivityLog m_log;
    RecordingPrompts m_prompts;
    RegisterPanel m_panel;
    // The context must be declared after m_log and m_prompts, because members are initialised in
    // declaration order and it is given both of them.
    CommandContext m_context{m_log, m_prompts};
};

void TestGoodsCsvCommands::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    // Reassigning the prompts and the panel drops queued answers, recorded prompts and any serial
    // left by the previous test, while m_context keeps referring to the same objects.
    m_prompts = RecordingPrompts();
    m_panel = RegisterPanel();
    Formats::applyRunningFormats();
}

void TestGoodsCsvCommands::saveBeforeAnyCheck()
{
    GoodsGrid grid;
    // No serial has been found yet, so save falls back to "PPO": it creates documents/PPO and
    // proposes PPO_ followed by today's date in dd-MM-yy, with the documents folder passed as the
    // dialog's text.
    GoodsCsvCommands::save(m_context, grid, m_panel);
    QCOMPARE(m_panel.goodsFolderSerial(), QStringLiteral("PPO"));
    QVERIFY(QDir(documents() + u"/PPO"_s).exists());
    const RecordingPrompts::Prompt dialog = m_prompts.prompts.at(0);
    QCOMPARE(dialog.kind, RecordingPrompts::Prompt::SaveFile);
    QCOMPARE(dialog.text, documents());
    QCOMPARE(dialog.fileName, documents() + u"/PPO/PPO_"_s + QDate::currentDate().toString(u"dd-MM-yy"_s));
    QCOMPARE(Formats::current().shortTime, QStringLiteral("hh-nn"));
    QCOMPARE(m_prompts.messages().size(), 0); // cancelled
}

void TestGoodsCsvCommands::saveUnderTheSerialAndAppendCsv()
{
    // The '/' in the serial is replaced with '_', which produces the folder checked below.
    m_panel.foundSerial = QStringLiteral("../ПН4001");
    GoodsGrid grid;
    grid.setRows(3);
    const QString target = documents() + u"/x.csv"_s;
    // The answer already ends in ".csv", yet save appends the suffix again, so the file written is
    // x.csv.csv.
    m_prompts.fileAnswers.enqueue(target);
    GoodsCsvCommands::save(m_context, grid, m_panel);
    QVERIFY(QDir(documents() + u"/.._ПН4001"_s).exists()); // the serial cannot leave the documents folder
    QVERIFY(QFile::exists(target + u".csv"_s));
    QCOMPARE(m_log.lines().last(), QStringLiteral("запись файла"));
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Успешно: Данные записаны"));
}

void TestGoodsCsvCommands::saveFailure()
{
    GoodsGrid grid;
    // The folders on this path do not exist, so writing fails; the message is the error title, the
    // answered name with .csv appended, ": " and a reason that is not checked here.
    m_prompts.fileAnswers.enqueue(documents() + u"/no/such/folder/x"_s);
    GoodsCsvCommands::save(m_context, grid, m_panel);
    const QString start = u"Ошибка: Ошибка записи файла\n"_s + documents() + u"/no/such/folder/x.csv: "_s;
    QVERIFY2(m_prompts.lastMessage().startsWith(start), qPrintable(m_prompts.lastMessage()));
}

void TestGoodsCsvCommands::openLoadsTheGrid()
{
    // With serial 4001 the open dialog starts in documents/4001 and offers the *.csv filter.
    m_panel.foundSerial = QStringLiteral("4001");
    const QString path = m_home->filePath(u"goods.csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF\xD0\xBA\xD0\xBE\xD0\xB4;b\r\n1;\xD0\xBF\xD0\xB8\xD0\xB2\xD0\xBE\r\n");
    file.close();
    m_prompts.fileAnswers.enqueue(path);
    GoodsGrid grid;
    grid.setEdited(1, 1, true);
    GoodsCsvCommands::open(m_context, grid, m_panel);
    const RecordingPrompts::Prompt dialog = m_prompts.prompts.at(0);
    QCOMPARE(dialog.text, documents() + u"/4001"_s);
    QCOMPARE(dialog.fileName, QStringLiteral("*.csv"));
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Успешно: Данные считаны"));
    QCOMPARE(grid.rows(), 2);
    // The file has two fields per line, so the third column of row 0 keeps the grid's own title,
    // and loading clears the edited mark set on cell (1,1).
    QCOMPARE(grid.rowTexts(0).mid(0, 3), QStringList({u"код"_s, u"b"_s, u"название"_s}));
    QCOMPARE(grid.cell(1, 1), QStringLiteral("пиво"));
    QVERIFY(!grid.isEdited(1, 1));
}

// Empty fields and empty lines cost nothing and count against no limit; a
// value after empty columns follows the goods columns.
void TestGoodsCsvCommands::wideFileLoads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("row1"); // grid row 1 after the load
    // The titles come from the grid itself, so after loading, the first ten columns of row 0 must
    // equal GoodsGrid::titles.
    const QByteArray titles = GoodsGrid::titles().join(u';').toUtf8();
    const QByteArray bread = "1;1905;Хлеб;12.50;1;1;А;1;0;482";
    const QStringList breadRow{u"1"_s, u"1905"_s, u"Хлеб"_s, u"12.50"_s, u"1"_s,
                               u"1"_s, u"А"_s,    u"1"_s,    u"0"_s,     u"482"_s};
    const QByteArray bom = "\xEF\xBB\xBF";
    // Trailing empty fields do not widen the grid, which stays at 10 columns.
    QTest::newRow("30 empty trailing fields")
        << bom + titles + QByteArray(30, ';') + "\r\n" + bread + QByteArray(30, ';') + "\r\n"
        << 2 << 10 << breadRow;
    // 20 MB of semicolons once took 2.5 GB.
    QTest::newRow("a line of semicolons") << bom + titles + "\r\n" + bread + QByteArray(20'000'000, ';') + "\r\n"
                                          << 2 << 10 << breadRow;
    // Ten bread fields plus thirty more separators put the note at field index 40, yet the grid
    // grows only to 11 columns.
    QTest::newRow("a note in column 40") << bom + titles + "\r\n" + bread + QByteArray(30, ';') + "проверить цену\r\n"
                                         << 2 << 11 << breadRow + QStringList{u"проверить цену"_s};
    // The 120000 LF after the bread line are empty lines; the grid stops at 100000 rows, and open
    // still succeeds because no value lies past that limit.
    QTest::newRow("empty lines past the last row")
        << bom + titles + "\r\n" + bread + "\r\n" + QByteArray(120'000, '\n') << 100'000 << 10 << breadRow;
}

void TestGoodsCsvCommands::wideFileLoads()
{
    QFETCH(QByteArray, content);
    const QString path = m_home->filePath(u"goods.csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    m_prompts.fileAnswers.enqueue(path);
    GoodsGrid grid;
    QVERIFY(GoodsCsvCommands::open(m_context, grid, m_panel));
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Успешно: Данные считаны"));
    QTEST(grid.rows(), "rows");
    QTEST(grid.columns(), "columns");
    QCOMPARE(grid.rowTexts(0).mid(0, 10), GoodsGrid::titles());
    QTEST(grid.rowTexts(1), "row1");
}

void TestGoodsCsvCommands::openFailureKeepsTheGrid_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("reason");     // the message's second line, after the file's name
    QTest::newRow("missing") << QByteArray() << QStringLiteral("файл не найден");
    // wide holds 33 fields numbered 1 to 33, one more than the 32-column limit named in the
    // message.
    QByteArray wide = "1";
    for (int c = 2; c <= 33; ++c)
        wide += ';' + QByteArray::number(c);
    QTest::newRow("33 columns with values")
        << QByteArray("1;2\r\n") + wide << QStringLiteral("в файле больше 32 столбцов с данными");
    // 100001 lines each carry a value, one line past the 100000-row limit.
    QTest::newRow("a value past the last row")
        << QByteArray("x\n").repeated(100'001) << QStringLiteral("в файле больше 100000 строк");
}

void TestGoodsCsvCommands::openFailureKeepsTheGrid()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_home->filePath(u"goods.csv"_s);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    m_prompts.fileAnswers.enqueue(path);
    GoodsGrid grid;
    // A value set before open shows that a refused file leaves the grid alone: 10000 rows, 10
    // columns and this cell all stay.
    grid.setCell(0, 1, QStringLiteral("5"));
    QVERIFY(!GoodsCsvCommands::open(m_context, grid, m_panel));
    // Exactly one message must appear, the error, with no success message after it.
    QCOMPARE(m_prompts.messages().size(), 1);
    QCOMPARE(m_prompts.lastMessage(), QStringLiteral("Ошибка: Ошибка чтения файла\n") +
                                          QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
    QCOMPARE(grid.rows(), 10000);
    QCOMPARE(grid.columns(), 10);
    QCOMPARE(grid.cell(0, 1), QStringLiteral("5"));
}

void TestGoodsCsvCommands::cancelDoesNothing()
{
    GoodsGrid grid;
    // Nothing is queued, so both dialogs are cancelled: two prompts are recorded, the grid keeps
    // its shape and the log gains no lines.
    const qsizetype logged = m_log.lines().size();
    GoodsCsvCommands::open(m_context, grid, m_panel);
    GoodsCsvCommands::save(m_context, grid, m_panel);
    QCOMPARE(m_prompts.prompts.size(), 2);
    QCOMPARE(grid.rows(), 10000);
    QCOMPARE(m_log.lines().size(), logged);
}

QTEST_GUILESS_MAIN(TestGoodsCsvCommands)
#include "tst_goodscsvcommands.moc"

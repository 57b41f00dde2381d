/*
 * Tests the journal tab's save-as action. The action must be reachable from both grids and the
 * popup menu, must write the active register's journal as a workbook or as three CSV files, and
 * must do nothing when the file dialog is cancelled. SaveRig builds the tab over test data with
 * two registers, each holding one Z report, and leaves the second one active. Each test triggers
 * the shared action, answers its file prompt from a queue and reads back what was written.
 */
#include "JournalTabPage.h"
#include "TestParts.h"

#include "app/tabs/JournalSaveAs.h"
#include "app/tabs/JournalTab.h"
#include "core/Formats.h"
#include "goods/GoodsCsv.h"
#include "goods/XlsxReader.h"
#include "journal/JournalStore.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace
{
const QString Serial = QStringLiteral("SM4101000001");

// A register with one Z report of three receipts, and another register's Z report.
struct SaveRig : JournalTabPage {
    // The other register is stored first and the serial last, so the serial is the active register
    // when the tab is shown and the other register's rows must not reach any export.
    SaveRig()
    {
        db.addRegister(QStringLiteral("XY9"));
        store(QStringLiteral("XY9"), 1);
        db.addRegister(Serial);
        store(Serial, 3);
        showTab();
    }
    // Makes zn the active register, then stores one Z report row and receipts numbered 1 to
    // receipts. Each receipt has one goods line whose name holds a semicolon, quantity 2 at 2.50
    // for 5.00, and one payment.
    void store(const QString &zn, int receipts)
    {
        db.activeZn = zn;
        QStringList documents;
        for (int di = 1; di <= receipts; ++di)
            documents << QStringLiteral(
                             "{\"DI\":%1,\"datetime\":1767600000,\"F\":[{\"S\":{\"code\":5,\"name\":\"A;B\","
                             "\"qty\":2,\"price\":2.50,\"sum\":5.00,\"tax\":1}},{\"P\":{\"no\":1,\"sum\":5.00}}]}")
                             .arg(di);
        JournalStore journal = db.store(log);
        journal.ParseComplJson_Z(
            QStringLiteral("{\"id\":1,\"valid\":1,\"Date\":1767600000,\"STax0\":12.50,\"STax1\":0,"
                           "\"STax2\":0,\"STax3\":0,\"STax4\":0,\"SRet0\":0,\"SRet1\":0,\"SRet2\":0,"
                           "\"SRet3\":0,\"SRet4\":0,\"NChk\":2,\"NRet\":0}"),
            0);
        journal.ParseEjourn_Z(QStringLiteral("{\"Z\":1,\"ejourn\":[%1]}").arg(documents.join(QLatin1Char(','))), 0);
    }
};
} // namespace

// "Сохранить как…" of the journal tab writes the active register's journal
// through the journal export, off the window's thread.
class TestJournalSaveAs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Formats::applyRunningFormats(); }

    // One action object is shared: the same pointer must sit in both grids' action lists and in
    // the popup menu.
    void everyGridOffersIt()
    {
        SaveRig rig;
        QAction *action = part<JournalSaveAs>(rig.tab)->action();
        QCOMPARE(action->text(), QStringLiteral("Сохранить как…"));
        QVERIFY(part<QTableView>(rig.tab, "DBGrid1")->actions().contains(action));
        QVERIFY(part<QTableView>(rig.tab, "dbgrd2")->actions().contains(action));
        QVERIFY(part<QMenu>(rig.tab, "PopupMenu4")->actions().contains(action));
    }

    // A name without an extension is expected back as a workbook with .xlsx added, while a .csv
    // name yields three files.
    void savesTheActiveRegister_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("workbook") << "journal.xlsx";
        QTest::newRow("csv") << "journal.csv";
        QTest::newRow("no extension") << "journal";
    }
    void savesTheActiveRegister()
    {
        QFETCH(QString, name);
        SaveRig rig;
        const QString path = rig.db.dir.filePath(name);
        rig.db.prompts.fileAnswers.enqueue(path);
        part<JournalSaveAs>(rig.tab)->action()->trigger();
        // The export runs off the window's thread, so the button is already disabled right after
        // the trigger; QTRY_COMPARE waits for the success message, after which the button must be
        // enabled again.
        QVERIFY(!part<QPushButton>(rig.tab, "Button2")->isEnabled());
        QTRY_COMPARE(rig.db.prompts.lastMessage(), QStringLiteral("Успешно: Данные записаны"));
        QVERIFY(part<QPushButton>(rig.tab, "Button2")->isEnabled());

        QList<QList<QStringList>> tables;
        if (name.endsWith(QLatin1String(".csv"))) {
            // Each CSV file replaces the four characters of .csv with its suffix, so journal.csv
            // gives journal-z.csv, journal-receipts.csv and journal-lines.csv.
            for (const char *suffix : {"-z.csv", "-receipts.csv", "-lines.csv"}) {
                QFile file(path.chopped(4) + QLatin1String(suffix));
                QVERIFY(file.open(QIODevice::ReadOnly));
                tables << GoodsCsv::decode(file.readAll());
            }
        } else {
            XlsxReader reader;
            QVERIFY2(reader.open(name.endsWith(QLatin1String(".xlsx")) ? path : path + QStringLiteral(".xlsx")),
                     qPrintable(reader.errorString()));
            for (int i = 0; i < 3; ++i) {
                WorkbookSheet sheet;
                QVERIFY(reader.readSheet(i, sheet));
                tables << sheet.rows;
            }
        }
        // Titles, then the active register's rows only.
        QCOMPARE(tables.at(0).size(), 2);
        QCOMPARE(tables.at(1).size(), 1 + rig.db.count(QStringLiteral("tb_ch"), Serial));
        QCOMPARE(tables.at(2).size(), 1 + 3);
        // In the lines table, column 0 carries the serial and column 4 the name, whose semicolon
        // must stay inside one cell; row 3 is the third receipt's line, with its sum 5.00 in
        // column 8.
        QCOMPARE(tables.at(2).at(1).at(0), Serial);
        QCOMPARE(tables.at(2).at(1).at(4), QStringLiteral("A;B"));
        QCOMPARE(tables.at(2).at(3).at(8).toDouble(), 5.0);
    }

    // No file answer is queued, so the prompt is answered as cancelled: nothing may start running
    // and no message may be shown.
    void cancelledDialogWritesNothing()
    {
        SaveRig rig;
        part<JournalSaveAs>(rig.tab)->action()->trigger();
        QVERIFY(!part<JournalSaveAs>(rig.tab)->isRunning());
        QVERIFY(rig.db.prompts.messages().isEmpty());
    }
};

QTEST_MAIN(TestJournalSaveAs)
#include "tst_journalsaveas.moc"

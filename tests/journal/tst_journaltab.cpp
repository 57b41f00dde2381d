/*
 * Tests drive the journal tab, either over journals seeded through JournalStore's parse calls or
 * raw SQL, or over a SimulatedRegister that the tab downloads from. Each fixture seeds its data
 * first and shows the tab after. The tests then find widgets by object name with part and click or
 * type into them. Download tests start the job with "Обновить" (Button2). They watch JournalJob's
 * progressChanged, updateCaptionChanged and finished signals, then check that the event loop kept
 * running, that "Стоп" (Button8) acted, and what rows and closing prompt remain. The other tests
 * cover the grid columns, the linked grids following the active register, the starting-number
 * field and the deletion commands, each answered from a queue of confirmation replies.
 */
#include "JournalTabPage.h"
#include "SimulatedRegister.h"
#include "TestParts.h"

#include "app/tabs/JournalTab.h"
#include "core/ActivityLog.h"
#include "core/Formats.h"
#include "journal/JournalStore.h"
#include "register/RegisterClient.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Serial numbers of the two registers; TwoRegisters adds Other first and Serial second.
const QString Serial = QStringLiteral("SM4101000001");
const QString Other = QStringLiteral("SM4101000002");

// JSON of one complete Z report numbered id, with a single nonzero tax total of 12.50 and two
// checks, for ParseComplJson_Z.
QString day(int id)
{
    return QStringLiteral("{\"id\":%1,\"valid\":1,\"Date\":1767600000,\"STax0\":12.50,\"STax1\":0,\"STax2\":0,\"STax3\":0,"
                          "\"STax4\":0,\"SRet0\":0,\"SRet1\":0,\"SRet2\":0,\"SRet3\":0,\"SRet4\":0,\"NChk\":2,\"NRet\":0}")
        .arg(id);
}

// JSON of one document numbered di with one goods line (code 5, name "A", 2.50) and one payment of
// 2.50; the grids later show that 2.50 as the document sum and the line sum.
QString sale(int di)
{
    return QStringLiteral("{\"DI\":%1,\"datetime\":1767600000,\"F\":[{\"S\":{\"code\":5,\"name\":\"A\",\"qty\":1,"
                          "\"price\":2.50,\"sum\":2.50,\"tax\":1}},{\"P\":{\"no\":1,\"sum\":2.50}}]}")
        .arg(di);
}

// Wraps documents as the journal of Z report z, e.g. ejourn(1, {sale(1), zMark()}) gives
// {"Z":1,"ejourn":[<sale 1>,<mark>]}.
QString ejourn(int z, const QStringList &documents)
{
    return QStringLiteral("{\"Z\":%1,\"ejourn\":[%2]}").arg(z).arg(documents.join(QLatin1Char(',')));
}

// A document with a Z1 member and no DI; deleteDocumentKeepsOtherRegister counts it as the third
// tb_ch row of a register, with no tb_pr rows of its own.
QString zMark() { return QStringLiteral("{\"datetime\":1767650000,\"Z1\":{}}"); }

// One register, Serial, holding Z report 1 with documents 1 and 2, each with one goods line.
struct TabRig : JournalTabPage {
    TabRig()
    {
        db.addRegister(Serial);
        JournalStore store = db.store(log);
        // The Z report is parsed before its journal, in the same order every fixture here uses.
        store.ParseComplJson_Z(day(1), 0);
        store.ParseEjourn_Z(QStringLiteral("{\"Z\":1,\"ejourn\":[%1,%2]}").arg(sale(1), sale(2)), 0);
        // Shown only after the data is stored, so the grids load the seeded rows.
        showTab();
    }
};

// Two registers with the same journal of Z report 1, the second one active,
// and the tab over them.
struct TwoRegisters : JournalTabPage {
    // Both registers get identical data, so a deletion on Serial can be checked against the
    // untouched copy under Other.
    TwoRegisters(const QString &days, const QStringList &documents)
    {
        for (const QString &zn : {Other, Serial}) {
            db.addRegister(zn);
            JournalStore store = db.store(log);
            store.ParseComplJson_Z(days, 0);
            store.ParseEjourn_Z(ejourn(1, documents), 0);
        }
        showTab();
    }
};

// The journal tab on a tab page of its own beside another, over a register
// that a simulator plays.
struct DownloadRig {
    // The selection is reloaded and pointed at Serial before the tab is built, so the tab starts
    // over the simulated register.
    explicit DownloadRig(SimulatedRegister &sim)
    {
        // The register row carries the simulator's address and password, so the tab's job connects
        // to the simulator.
        db.addRegister(Serial, sim.address(), sim.password());
        selection.reload();
        selection.choose(Serial);
        tab = new JournalTab(CommandContext{log, db.prompts}, db.database, selection);
        tabs.addTab(tab, QStringLiteral("Чтение КЛЭФ"));
        // A second page lets windowLivesThroughDownload switch away from the tab while a download
        // runs.
        tabs.addTab(new QWidget, QStringLiteral("Другая"));
        tabs.resize(1100, 600);
        tabs.show();
    }
    // Counts the stored documents of Z report z across every register, since the query has no zn
    // filter.
    int storedOfZ(int z)
    {
        return db.rows(QStringLiteral("SELECT COUNT(*) FROM tb_ch WHERE z=:z"), {{QStringLiteral("z"), z}}).value(0).toInt();
    }
    // Members are built in declaration order: registers reads db.database and selection reads
    // registers, so this order must hold.
    JournalTestData db;
    RegisterListModel registers{db.database};
    RegisterSelection selection{registers};
    ActivityLog log;
    QTabWidget tabs;
    // Owned by tabs once added as a page; the pointer is kept only for access.
    JournalTab *tab;
};

} // namespace

class TestJournalTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The 3000 ms register timeout stays above every simulator delay used below (150, 400 and 1500
    // ms), so slow replies are not taken as failures.
    void initTestCase()
    {
        Formats::applyRunningFormats();
        RegisterClient::setTimeout(std::chrono::milliseconds(3000));
    }

    // A slow register: the window paints and takes clicks throughout, the
    // progress runs up to M of M, and "Стоп" stays where it is.
    void windowLivesThroughDownload()
    {
        SimulatedRegister sim;
        // Three Z reports of three documents each, with a 150 ms delay per reply, so the download
        // takes long enough to watch.
        QVERIFY2(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"3"_s, u"--delay-ms"_s, u"150"_s}),
                 qPrintable(sim.errorString()));
        DownloadRig rig(sim);
        JournalTab &tab = *rig.tab;
        JournalJob &job = *part<JournalJob>(&tab);
        // Taken before the run, so the comparison after it shows that the stop button did not
        // move.
        const QRect stop = part<QPushButton>(&tab, "Button8")->geometry();
        int ticks = 0;
        QTimer timer;
        // Ticks only advance while the event loop runs, so their count shows whether the window
        // kept working during the download.
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
        timer.start(20);
        QSignalSpy progress(&job, &JournalJob::progressChanged);
        QSignalSpy finished(&job, &JournalJob::finished);

        QTest::mouseClick(part<QPushButton>(&tab, "Button2"), Qt::LeftButton);
        // Checked right after the click: the click returns while the job still runs, rather than
        // after the whole download.
        QVERIFY(job.isRunning());
        QVERIFY(!part<QPushButton>(&tab, "Button2")->isEnabled());
        QVERIFY(part<QProgressBar>(&tab, "JournalProgress")->isVisible());
        const int ticksAtStart = ticks;
        bool tabTakenWhileRunning = false;
        // 200 ms into the run the second tab is clicked, and the flag records that this happened
        // while the job was still running.
        QTimer::singleShot(200, &rig.tabs, [&] {
            QTest::mouseClick(rig.tabs.tabBar(), Qt::LeftButton, {}, rig.tabs.tabBar()->tabRect(1).center());
            tabTakenWhileRunning = job.isRunning() && rig.tabs.currentIndex() == 1;
        });
        QVERIFY(finished.wait(30000));
        QCOMPARE(job.outcome(), JournalUpdate::Completed);
        QVERIFY(tabTakenWhileRunning);
        // More than 10 ticks at 20 ms means the event loop ran for over 200 ms after the job
        // started.
        QVERIFY2(ticks - ticksAtStart > 10, qPrintable(QString::number(ticks - ticksAtStart)));
        QVERIFY(!progress.isEmpty());
        const QList<QVariant> last = progress.constLast();
        // The last progress signal carries 3, 3 and 9: three of three Z reports and 3 × 3 = 9
        // documents.
        QCOMPARE(last.at(0).toLongLong(), 3);
        QCOMPARE(last.at(1).toLongLong(), 3);
        QCOMPARE(last.at(2).toLongLong(), 9);
        QCOMPARE(part<QPushButton>(&tab, "Button8")->geometry(), stop);
        QVERIFY(!part<QProgressBar>(&tab, "JournalProgress")->isVisible());
        QVERIFY(part<QPushButton>(&tab, "Button2")->isEnabled());
        QCOMPARE(rig.db.prompts.lastMessage(), QStringLiteral("РРО «ОРНЕТА»: завершено"));
        // The grids show what was stored, on the newest Z report.
        QCOMPARE(part<QTableView>(&tab, "DBGrid1")->model()->rowCount(), 3);
        // The current Z report row is number 3, the newest of the three.
        QCOMPARE(part<QTableView>(&tab, "DBGrid1")->currentIndex().siblingAtColumn(0).data().toInt(), 3);
        // Z report 3 holds 4 document rows while 3 per Z were asked; storedOfZ(1) == 4 and the 15
        // rows of registerFixedForTheJob show the same one-row surplus per Z report.
        QCOMPARE(part<QTableView>(&tab, "dbgrd1")->model()->rowCount(), 4);
    }

    // "Обновить" reads the register chosen when it is pressed: choosing another
    // while the job runs leaves every row under the first.
    void registerFixedForTheJob()
    {
        const QString other = QStringLiteral("SM4101000002");
        SimulatedRegister sim;
        QVERIFY(sim.start({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s}));
        DownloadRig rig(sim);
        // A second register on the same simulator, so switching to it mid-job could pull rows
        // under the wrong serial number.
        rig.db.addRegister(other, sim.address(), sim.password());
        rig.selection.reload();
        // Choosing Serial again after the reload makes it the register "Обновить" reads.
        rig.selection.choose(Serial);
        JournalJob &job = *part<JournalJob>(rig.tab);
        QSignalSpy finished(&job, &JournalJob::finished);
        // As soon as the job reports reading Z report 1, the selection moves to the other
        // register.
        QObject::connect(&job, &JournalJob::updateCaptionChanged, &job, [&](const QString &caption) {
            if (caption == QStringLiteral("чтение Z- 1"))
                rig.selection.choose(other);
        });
        QTest::mouseClick(part<QPushButton>(rig.tab, "Button2"), Qt::LeftButton);
        QVERIFY(finished.wait(30000));
        QCOMPARE(job.outcome(), JournalUpdate::Completed);
        // The selection did move, yet the stored rows below all belong to Serial.
        QCOMPARE(rig.selection.activeZn(), other);
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 3);
        // 3 Z reports × (4 documents + 1) = 15 document rows, matching the one-row surplus seen in
        // windowLivesThroughDownload.
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 15);
        QVERIFY(rig.db.count(QStringLiteral("tb_pr"), Serial) > 0);
        for (const char *table : {"tb_z", "tb_ch", "tb_pr"})
            QCOMPARE(rig.db.count(QLatin1String(table), other), 0);
    }

    // "Стоп" pressed while a Z report is on its way ends the job at once; that Z
    // report leaves nothing, the ones before it stay.
    void stopButtonMidTransfer()
    {
        SimulatedRegister sim;
        // With 400 ms per reply, a click 200 ms after Z report 2 begins lands while its transfer
        // is still pending.
        QVERIFY(sim.start({u"--z-reports"_s, u"4"_s, u"--docs-per-z"_s, u"3"_s, u"--delay-ms"_s, u"400"_s}));
        DownloadRig rig(sim);
        JournalTab &tab = *rig.tab;
        JournalJob &job = *part<JournalJob>(&tab);
        QSignalSpy finished(&job, &JournalJob::finished);
        QElapsedTimer sinceStop;
        QObject::connect(&job, &JournalJob::updateCaptionChanged, &rig.tabs, [&](const QString &caption) {
            if (caption == QStringLiteral("чтение Z- 2"))
                QTimer::singleShot(200, &rig.tabs, [&] {
                    // Started right before the click, so the elapsed time measures how quickly the
                    // stop takes effect.
                    sinceStop.start();
                    QTest::mouseClick(part<QPushButton>(&tab, "Button8"), Qt::LeftButton);
                });
        });
        QTest::mouseClick(part<QPushButton>(&tab, "Button2"), Qt::LeftButton);
        QVERIFY(finished.wait(30000));
        QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
        QCOMPARE(job.outcome(), JournalUpdate::Stopped);
        // Z report 1 was complete and keeps its 3 + 1 rows; Z report 2 was cut off and left
        // nothing.
        QCOMPARE(rig.storedOfZ(1), 4);
        QCOMPARE(rig.storedOfZ(2), 0);
        QCOMPARE(rig.db.prompts.lastMessage(), QStringLiteral("РРО «ОРНЕТА»: Остановлено: загружено Z-отчётов 1 из 4"));
        QCOMPARE(part<QPushButton>(&tab, "Button2")->text(), QStringLiteral("Обновить"));
    }

    // The register checks before the download run off the window's thread
    // too: against a slow register the progress shows at once, the window's
    // timers fire, and "Стоп" ends the job within a second without a message.
    void stopDuringTheRegisterCheck()
    {
        SimulatedRegister sim;
        // A 1500 ms delay keeps the job in its register checks long enough to stop it there.
        QVERIFY(sim.start({u"--z-reports"_s, u"2"_s, u"--delay-ms"_s, u"1500"_s}));
        DownloadRig rig(sim);
        JournalTab &tab = *rig.tab;
        JournalJob &job = *part<JournalJob>(&tab);
        QSignalSpy finished(&job, &JournalJob::finished);
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
        timer.start(20);
        QTest::mouseClick(part<QPushButton>(&tab, "Button2"), Qt::LeftButton);
        QVERIFY(job.isRunning());
        QVERIFY(part<QProgressBar>(&tab, "JournalProgress")->isVisible());
        // Waits until the timer has fired at least 10 times (200 ms or more) while the register is
        // still answering the checks.
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(job.isRunning());
        QElapsedTimer sinceStop;
        sinceStop.start();
        QTest::mouseClick(part<QPushButton>(&tab, "Button8"), Qt::LeftButton);
        // The 2000 ms wait is shorter than one 1500 ms reply plus the download, so finishing in
        // time means the stop cut the check short.
        QVERIFY(finished.wait(2000));
        QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
        QCOMPARE(job.outcome(), JournalUpdate::Stopped);
        // A stop during the checks shows no prompt at all, unlike the stop mid-transfer, which
        // reports what was loaded.
        QVERIFY(rig.db.prompts.messages().isEmpty());
        QCOMPARE(rig.db.count(QStringLiteral("tb_z"), Serial), 0);
        QVERIFY(part<QPushButton>(&tab, "Button2")->isEnabled());
    }

    // Each row names a grid, a column, its expected header text and its designed minimum width;
    // titles are compared exactly, so the trailing space in "код " is part of the expectation.
    void gridColumns_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::newRow("Z number") << "DBGrid1" << 0 << "Z отчёт" << 65;
        QTest::newRow("returns") << "DBGrid1" << 3 << "кол.врзвратов" << 80;
        QTest::newRow("last return") << "DBGrid1" << 13 << "возврат Г" << 60;
        QTest::newRow("document z") << "dbgrd1" << 1 << "z" << 64;
        QTest::newRow("document time") << "dbgrd1" << 2 << "время" << 110;
        QTest::newRow("discount") << "dbgrd1" << 9 << "дисконт" << 64;
        QTest::newRow("code") << "dbgrd2" << 2 << "код " << 60;
        QTest::newRow("sum") << "dbgrd2" << 7 << "сумма" << 75;
    }
    void gridColumns()
    {
        QFETCH(QString, grid);
        QFETCH(int, column);
        QFETCH(QString, title);
        QFETCH(int, width);
        TabRig rig;
        // Looked up from the page by object name; a missing grid fails at the QVERIFY below
        // instead of crashing.
        auto *view = rig.page.findChild<QTableView *>(grid);
        QVERIFY(view);
        QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), title);
        // As designed, or wider where the title or the values need it.
        QVERIFY(view->columnWidth(column) >= width);
        // The width also has to fit the header's own size hint, so a long title never gets cut.
        QVERIFY(view->columnWidth(column) >= view->horizontalHeader()->sectionSizeHint(column));
        // Every grid is read-only.
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void linkedGridsShowTheJournal()
    {
        TabRig rig;
        // One Z report, its two documents, and the single goods line of the first document.
        QCOMPARE(part<QTableView>(rig.tab, "DBGrid1")->model()->rowCount(), 1);
        QCOMPARE(part<QTableView>(rig.tab, "dbgrd1")->model()->rowCount(), 2);
        QCOMPARE(part<QTableView>(rig.tab, "dbgrd1")->model()->index(0, 4).data().toString(), QStringLiteral("2.50"));
        QCOMPARE(part<QTableView>(rig.tab, "dbgrd2")->model()->rowCount(), 1);
        QCOMPARE(part<QTableView>(rig.tab, "dbgrd2")->model()->index(0, 5).data().toString(), QStringLiteral("2.50"));
        // Button1 is hidden on this tab.
        QVERIFY(!part<QPushButton>(rig.tab, "Button1")->isVisible());
        // With journal data present, the starting number reads "1".
        QCOMPARE(part<QLineEdit>(rig.tab, "Edit1")->text(), QStringLiteral("1"));
    }

    void startingNumberField()
    {
        TabRig rig;
        QLineEdit *edit = part<QLineEdit>(rig.tab, "Edit1");
        edit->setFocus();
        // The cursor sits after the "1" already shown, so typed characters go after it.
        edit->setCursorPosition(1);
        QTest::keyClicks(edit, QStringLiteral("a-5 x7"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        // After letters, a minus, a space and a backspace, only the digits 1, 5 and 7 are left,
        // and the job's startingNumber follows the field's text.
        QCOMPARE(edit->text(), QStringLiteral("157"));
        QCOMPARE(part<JournalJob>(rig.tab)->startingNumber, QStringLiteral("157"));
        // A click on the field empties it, and so does a press on Label10 below.
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(edit->text(), QString());
        edit->setText(QStringLiteral("9"));
        QTest::mousePress(part<QLabel>(rig.tab, "Label10"), Qt::LeftButton);
        QCOMPARE(edit->text(), QString());
        // Resetting the start puts "1" back into the field.
        rig.tab->restartFromFirstZReport();
        QCOMPARE(edit->text(), QStringLiteral("1"));
    }

    void ctrlDeleteAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("left");
        // Answering yes deletes one of the two documents; answering no keeps both.
        QTest::newRow("yes") << true << 1;
        QTest::newRow("no") << false << 2;
    }
    void ctrlDeleteAsksFirst()
    {
        QFETCH(bool, answer);
        QFETCH(int, left);
        TabRig rig;
        // The confirmation answer is queued before the key press, which pops it when it asks.
        rig.db.prompts.confirmAnswers.enqueue(answer);
        QTest::keyClick(part<QTableView>(rig.tab, "dbgrd1"), Qt::Key_Delete, Qt::ControlModifier);
        // Ctrl+Delete asks exactly once, whatever the answer.
        QCOMPARE(rig.db.prompts.prompts.size(), 1);
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), left);
    }

    void popupOnRightButtonOnly()
    {
        TabRig rig;
        QWidget *viewport = part<QTableView>(rig.tab, "dbgrd1")->viewport();
        // A left-button release over the document grid must not open the popup menu.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!part<QMenu>(rig.tab, "PopupMenu4")->isVisible());
        QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(10, 10));
        QVERIFY(part<QMenu>(rig.tab, "PopupMenu4")->isVisible());
        // The menu is hidden before its action is triggered directly, so no popup stays open.
        part<QMenu>(rig.tab, "PopupMenu4")->hide();
        // Deletes the current document, number 1, together with its goods line, leaving document 2
        // and its single line.
        part<QAction>(rig.tab, "N30")->trigger();
        QCOMPARE(rig.db.rows(QStringLiteral("SELECT di_chek FROM tb_ch")), QStringList{u"2"_s});
        QCOMPARE(rig.db.count(QStringLiteral("tb_pr"), Serial), 1);
    }

    void deleteAllData_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Да") << true;
        QTest::newRow("Нет") << false;
    }

    void deleteAllData()
    {
        QFETCH(bool, answer);
        TabRig rig;
        QList<int> before;
        // Row counts per table before the command, compared with those after it when the answer is
        // no.
        for (const char *table : {"tb_z", "tb_ch", "tb_pr"})
            before << rig.db.count(QLatin1String(table), Serial);
        rig.db.prompts.confirmAnswers.enqueue(answer);
        QTest::mouseClick(part<QPushButton>(rig.tab, "btn1"), Qt::LeftButton);
        QCOMPARE(rig.db.prompts.prompts.size(), 1);
        // The question carries the caption "Подтверждение" and names the register whose data goes.
        QCOMPARE(rig.db.prompts.prompts.first().caption, QStringLiteral("Подтверждение"));
        QCOMPARE(rig.db.prompts.prompts.first().text,
                 QStringLiteral("Удалить из базы все Z-отчёты, чеки и товары РРО %1?").arg(Serial));
        QList<int> after;
        for (const char *table : {"tb_z", "tb_ch", "tb_pr"})
            after << rig.db.count(QLatin1String(table), Serial);
        const QList<int> expected = answer ? QList<int>{0, 0, 0} : before;
        QCOMPARE(after, expected);
        // A yes also empties every grid, not only the tables.
        if (answer) {
            QCOMPARE(part<QTableView>(rig.tab, "DBGrid1")->model()->rowCount(), 0);
            QCOMPARE(part<QTableView>(rig.tab, "dbgrd1")->model()->rowCount(), 0);
            QCOMPARE(part<QTableView>(rig.tab, "dbgrd2")->model()->rowCount(), 0);
        }
    }

    // The grids follow the active register: its Z reports by number, the
    // documents of the first by number, the goods lines of the first document.
    void gridsFollowTheActiveRegister_data()
    {
        QTest::addColumn<QString>("zn");
        QTest::addColumn<QStringList>("z");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QStringList>("lines");
        // AB1 has Z reports 1 and 2, with documents 10, 11 and 12 under Z report 1 and two lines
        // under document 10; the SQL below inserts them out of order, so these lists also check
        // the sorting by number.
        QTest::newRow("first register") << "AB1" << QStringList{u"1"_s, u"2"_s}
                                        << QStringList{u"10"_s, u"11"_s, u"12"_s}
                                        << QStringList{u"Хліб"_s, u"Молоко"_s};
        QTest::newRow("second register") << "CD2" << QStringList{u"7"_s} << QStringList{u"70"_s}
                                         << QStringList{u"Сир"_s};
        // EF3 is listed but has no journal, so every grid should come out empty.
        QTest::newRow("register without journal") << "EF3" << QStringList() << QStringList() << QStringList();
    }
    void gridsFollowTheActiveRegister()
    {
        QFETCH(QString, zn);
        JournalTabPage rig;
        // Rows go in directly, without the JournalStore parsers, and in shuffled order.
        for (const char *sql :
             {"INSERT INTO tb_zn (zn) VALUES ('AB1'), ('CD2'), ('EF3')",
              "INSERT INTO tb_z (zn, z, data_z) VALUES ('AB1', 2, '2026-12-02 20:00:00'), ('AB1', 1, '2026-12-01 "
              "20:00:00'),"
              " ('CD2', 7, '2026-11-30 21:15:00')",
              "INSERT INTO tb_ch (di_chek, z, zn) VALUES (12, 1, 'AB1'), (10, 1, 'AB1'), (11, 1, 'AB1'), (20, 2, "
              "'AB1'),"
              " (70, 7, 'CD2')",
              "INSERT INTO tb_pr (di_chek, name_pr, zn) VALUES (10, 'Хліб', 'AB1'), (10, 'Молоко', 'AB1'),"
              " (12, 'Хліб', 'AB1'), (70, 'Сир', 'CD2')"})
            rig.db.database.exec(QString::fromUtf8(sql));
        // Start from another register so that every grid moves.
        rig.db.activeZn = zn == QLatin1String("CD2") ? u"AB1"_s : u"CD2"_s;
        rig.showTab();
        rig.selection.choose(zn);
        // Reads one column of every row of a grid's model as text.
        auto column = [&rig](const char *grid, int column) {
            QAbstractItemModel *model = part<QTableView>(rig.tab, grid)->model();
            QStringList values;
            for (int r = 0; r < model->rowCount(); ++r)
                values << model->index(r, column).data().toString();
            return values;
        };
        QTEST(column("DBGrid1", 0), "z");
        QTEST(column("dbgrd1", 0), "documents");
        QTEST(column("dbgrd2", 3), "lines");
        // The Z report grid selects its first row when there are Z reports, and has no current row
        // (-1) when there are none.
        QCOMPARE(part<QTableView>(rig.tab, "DBGrid1")->currentIndex().row(), column("DBGrid1", 0).isEmpty() ? -1 : 0);
    }

    void deleteDocumentKeepsOtherRegister()
    {
        // Each register stores documents 1 and 2 plus the mark as document 3: 3 tb_ch rows and 2
        // tb_pr rows.
        TwoRegisters rig(day(1), {sale(1), sale(2), zMark()});
        JournalTestData &db = rig.db;
        // The current document is number 1, so N30 deletes that one.
        QCOMPARE(rig.current("dbgrd1", 0).toInt(), 1);
        part<QAction>(rig.tab, "N30")->trigger();
        const QVariantMap serial{{QStringLiteral("zn"), Serial}};
        QCOMPARE(db.rows(QStringLiteral("SELECT di_chek FROM tb_ch WHERE zn=:zn ORDER BY di_chek"), serial),
                 (QStringList{u"2"_s, u"3"_s}));
        // Only the goods line of document 2 is left under Serial.
        QCOMPARE(db.rows(QStringLiteral("SELECT di_chek FROM tb_pr WHERE zn=:zn"), serial), QStringList{u"2"_s});
        // Other keeps all 3 documents and both goods lines.
        QCOMPARE(db.count(QStringLiteral("tb_ch"), Other), 3);
        QCOMPARE(db.count(QStringLiteral("tb_pr"), Other), 2);
        // The Z report stays selected and the document grid reloads with the two documents left.
        QCOMPARE(part<QTableView>(rig.tab, "DBGrid1")->currentIndex().row(), 0);
        QCOMPARE(part<QTableView>(rig.tab, "dbgrd1")->model()->rowCount(), 2);
    }

    void deleteDocumentOnEmptyGridDoesNothing()
    {
        // A Z report's "нет данных" mark has no Z report row: the document grid is empty.
        JournalTabPage rig;
        rig.db.addRegister(Serial);
        // An empty journal for Z report 1, with no complete Z report parsed before it.
        rig.db.store(rig.log).ParseEjourn_Z(QStringLiteral("{\"Z\":1,\"ejourn\":[]}"), 0);
        rig.showTab();
        QCOMPARE(part<QTableView>(rig.tab, "dbgrd1")->model()->rowCount(), 0);
        part<QAction>(rig.tab, "N30")->trigger();
        // The single stored row survives, because the empty grid gives N30 nothing to delete.
        QCOMPARE(rig.db.count(QStringLiteral("tb_ch"), Serial), 1);
    }

    void deleteJournalKeepsOtherRegister()
    {
        // Z reports 1 and 2, with the sale and the mark both filed under Z report 1.
        TwoRegisters rig(u"["_s + day(1) + u","_s + day(2) + u"]"_s, {sale(1), zMark()});
        JournalTestData &db = rig.db;
        // The selected Z report (2) has no documents: the deletion still takes all.
        auto *zGrid = part<QTableView>(rig.tab, "DBGrid1");
        // Row 1 is Z report 2, since the grid orders Z reports by number.
        zGrid->setCurrentIndex(zGrid->model()->index(1, 0));
        QCOMPARE(part<QTableView>(rig.tab, "dbgrd1")->model()->rowCount(), 0);
        // A yes is queued before btn1 is clicked.
        db.prompts.confirmAnswers.enqueue(true);
        part<QPushButton>(rig.tab, "btn1")->click();
        for (const char *table : {"tb_z", "tb_ch", "tb_pr"}) {
            QCOMPARE(db.count(QLatin1String(table), Serial), 0);
            QVERIFY(db.count(QLatin1String(table), Other) > 0);
        }
        // Every grid is empty afterwards, although Other still has data.
        for (const char *grid : {"DBGrid1", "dbgrd1", "dbgrd2"})
            QCOMPARE(part<QTableView>(rig.tab, grid)->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestJournalTab)
#include "tst_journaltab.moc"

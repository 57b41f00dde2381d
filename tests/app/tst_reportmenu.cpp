/*
 * Drives the sales tab, the journal tab and the report menu together over a temporary database and
 * a temporary Report folder. That folder holds copies of three shipped templates. init builds the
 * chain in dependency order: the database, the register list, the selection, the report window,
 * and then the tabs and the menu. The tabs and the menu are children of a plain parent widget, and
 * the temporary folder becomes the current one. Report commands run in a background ReportJob
 * reached through part<>. Tests therefore wait with QTRY until it is no longer busy before
 * checking the window or the prepared text gathered by texts().
 */
#include "RunState.h"
#include "TestParts.h"
#include "app/main/RegisterSelection.h"
#include "app/main/UserSettings.h"
#include "app/models/RegisterListModel.h"
#include "app/models/SalesLinesModel.h"
#include "app/reports/Order49Period.h"
#include "app/reports/ReportMenu.h"
#include "app/reports/ReportPreview.h"
#include "app/reports/ReportWindow.h"
#include "app/tabs/JournalTab.h"
#include "app/tabs/SalesTab.h"
#include "app/widgets/ActivityIndicator.h"
#include "core/AppError.h"
#include "core/Formats.h"
#include "db/Database.h"
#include "reports/ReportJob.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The sales tab and the report commands on real widgets over a real database file.
class TestReportMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The formats a start leaves (dates "DD-MM-YY").
    void initTestCase()
    {
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
    }

    void init()
    {
        // A new temporary folder for each test, so each one starts from the same two sale lines
        // and its own copy of the templates.
        m_dir = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<RunState>();
        const QString path = m_dir->filePath(QStringLiteral("bazess.accdb"));
        {
            // A scoped connection seeds register AB1 and two sale lines, on 1 and 2 December, and
            // closes before the widgets open their own connection. With codes 30 and 10, a sort by
            // code puts Хлеб before Сок.
            Database db;
            db.open(path);
            db.exec(QStringLiteral("INSERT INTO tb_zn (zn, ip, pass) VALUES ('AB1', '127.0.0.1', 'p')"));
            db.exec(QStringLiteral(
                "INSERT INTO tb_pr (di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, tax_pr, zn) VALUES"
                " (30, 1, '2026-12-01 07:00:00', '30', 'Сок', 1, 40, 40, '1', 'AB1'),"
                " (10, 1, '2026-12-02 07:30:00', '10', 'Хлеб', 1, 5, 5, '2', 'AB1')"));
        }
        // Keeps the current folder so cleanup can switch back after the temporary one is made
        // current.
        m_oldDir = QDir::currentPath();
        QDir(m_dir->path()).mkdir(QStringLiteral("Report"));
        // Only three templates are copied. RepGr.fr3 is left out, and the missing-template test
        // relies on that.
        for (const char *file : {"RepFull.fr3", "RepUser.fr3", "RepNak.fr3"})
            QFile::copy(QStringLiteral(ORNETA_SOURCE_DIR "/Report/") + QString::fromLatin1(file),
                        m_dir->filePath(QStringLiteral("Report/")) + QString::fromLatin1(file));
        QDir::setCurrent(m_dir->path());
        m_window = std::make_unique<QWidget>();
        m_db = std::make_unique<Database>();
        m_db->open(path);
        m_registers = std::make_unique<RegisterListModel>(*m_db);
        m_selection = std::make_unique<RegisterSelection>(*m_registers);
        m_selection->reload();
        // The report window has no parent. m_form3 owns it, and cleanup destroys it first.
        m_form3 = std::make_unique<ReportWindow>(m_state->prompts);
        // The sales and journal tabs and the hidden page of the Order 49 dates, as the window holds them.
        m_sales = new SalesTab(*m_db, m_state->log, QDate(2026, 12, 15), m_window.get());
        // Shows the lines of the active register, AB1, the only one seeded.
        m_sales->showRegister(m_selection->activeZn());
        m_journal = new JournalTab(m_state->context(), *m_db, *m_selection, m_window.get());
        // The menu takes references to the report window and both tabs, a new hidden child widget,
        // the start date and the Report folder path.
        m_menu =
            new ReportMenu(m_state->context(), *m_db, *m_form3, *m_sales, *m_journal, new QWidget(m_window.get()),
                           m_state->start.started.date(), m_dir->filePath(QStringLiteral("Report")), m_window.get());
    }

    void cleanup()
    {
        // Teardown begins only once the job is idle and the events it queued have been delivered.
        QTRY_VERIFY(!part<ReportJob>(m_menu)->isBusy());
        QCoreApplication::processEvents();
        // The report window goes first, then m_window with the tabs and menu it parents, then the
        // models, and the database last.
        m_form3.reset();
        m_window.reset();
        m_selection.reset();
        m_registers.reset();
        m_db.reset();
        // The process leaves the temporary folder before that folder is deleted.
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    // Checks the tab as designed: the button caption, the editable six-entry filter box showing
    // все, the checked box, the default date range and the seven-column grid.
    void salesTabAsDesigned()
    {
        QCOMPARE(part<QPushButton>(m_sales, "Button4")->text(), QStringLiteral("Применить"));
        QCOMPARE(part<QComboBox>(m_sales, "cbb1")->currentText(), QStringLiteral("все"));
        QCOMPARE(part<QComboBox>(m_sales, "cbb1")->count(), 6);
        QVERIFY(part<QComboBox>(m_sales, "cbb1")->isEditable());
        QVERIFY(part<QCheckBox>(m_sales, "CheckBox1")->isChecked());
        const ReportCommands::Inputs inputs = m_sales->reportInputs();
        // The default range runs from midnight on 1 January 2020 to 23:59:59 on the date the tab
        // was made with.
        QCOMPARE(inputs.from, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        QCOMPARE(inputs.to, QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)));
        QAbstractItemModel *model = part<QTableView>(m_sales, "dbgrd3")->model();
        QCOMPARE(model->columnCount(), 7);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Дата"));
        QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("сумма"));
        QCOMPARE(part<QTableView>(m_sales, "dbgrd3")->columnWidth(2), 258);
        // Both seeded lines are listed.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(m_sales->reportInputs().secondColumnField, QStringLiteral("di_pr"));
    }

    void codeBoxesTakeDigitsOnly()
    {
        // Typing 1a2-3 keeps only the digits, 123, and Backspace then leaves 12.
        QTest::keyClicks(part<QLineEdit>(m_sales, "edt3"), QStringLiteral("1a2-3"));
        QTest::keyClick(part<QLineEdit>(m_sales, "edt3"), Qt::Key_Backspace);
        QCOMPARE(part<QLineEdit>(m_sales, "edt3")->text(), QStringLiteral("12"));
        // Delete (which some platforms type as U+007F) and the arrows edit as usual.
        QTest::keyClick(part<QLineEdit>(m_sales, "edt3"), Qt::Key_Home);
        // The event is built by hand so that it carries the U+007F text as well as the Delete key.
        // Delete at the start of 12 leaves 2.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(part<QLineEdit>(m_sales, "edt3"), &del);
        QCOMPARE(part<QLineEdit>(m_sales, "edt3")->text(), QStringLiteral("2"));
    }

    // A title-click sort lasts until the lines are read again (another register,
    // a journal deletion).
    void titleSortEndsOnReopen_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::newRow("register chosen") << false;
        QTest::newRow("journal deleted") << true;
    }
    void titleSortEndsOnReopen()
    {
        QFETCH(bool, deletion);
        // Emitting sectionClicked acts like a click on the Code title. Code 10 sorts before 30, so
        // Хлеб comes first.
        Q_EMIT part<QTableView>(m_sales, "dbgrd3")->horizontalHeader()->sectionClicked(SalesLinesModel::Code);
        QCOMPARE(firstName(), QStringLiteral("Хлеб"));
        // Both paths read the lines again, and each must drop the sort so that Сок is first once
        // more.
        if (deletion)
            m_sales->reload();
        else
            m_sales->showRegister(QStringLiteral("AB1"));
        QCOMPARE(firstName(), QStringLiteral("Сок"));
    }

    // After a failed "Применить" the next exchange with a register opens the lines again.
    void failedApplyIsReopenedByTheNextExchange()
    {
        // The code 1x is set directly rather than typed. The apply that uses it fails and leaves
        // the grid with no rows.
        part<QLineEdit>(m_sales, "edt3")->setText(QStringLiteral("1x"));
        part<QLineEdit>(m_sales, "edt4")->setText(QStringLiteral("50"));
        part<QPushButton>(m_sales, "Button4")->click();
        QCOMPARE(part<QTableView>(m_sales, "dbgrd3")->model()->rowCount(), 0);
        // A closed list refuses a sort, and so does a sales report.
        QVERIFY_THROWS_EXCEPTION(AppError, m_sales->linesForReport(ReportCommands::Command::SalesFull));
        // Reads the lines again because the list is closed, and both seeded lines return.
        m_sales->reopenIfClosed();
        QCOMPARE(part<QTableView>(m_sales, "dbgrd3")->model()->rowCount(), 2);
    }

    void titleClicksAndNameFilter()
    {
        QHeaderView *header = part<QTableView>(m_sales, "dbgrd3")->horizontalHeader();
        Q_EMIT header->sectionClicked(SalesLinesModel::Code);
        QCOMPARE(firstName(), QStringLiteral("Хлеб"));
        // A second click on the same title reverses the order, so Сок comes first.
        Q_EMIT header->sectionClicked(SalesLinesModel::Code);
        QCOMPARE(firstName(), QStringLiteral("Сок"));
        // The lowercase хл matches Хлеб, so the filter ignores case, and the surviving row keeps
        // the sort.
        part<QLineEdit>(m_sales, "edt5")->setText(QStringLiteral("хл"));
        QCOMPARE(part<QTableView>(m_sales, "dbgrd3")->model()->rowCount(), 1);
        QCOMPARE(firstName(), QStringLiteral("Хлеб"));
    }

    // A sales report shows every receipt line of every register on the journal tab.
    void salesReportShowsEveryReceiptLine()
    {
        QAbstractItemModel *lines = part<QTableView>(m_journal, "dbgrd2")->model();
        QCOMPARE(lines->rowCount(), 0); // no receipt is chosen
        // salesFull runs in the background, so the journal lines are counted only once the job is
        // idle.
        m_menu->salesFull();
        QTRY_VERIFY(!part<ReportJob>(m_menu)->isBusy());
        QCOMPARE(lines->rowCount(), 2);
        // Still so after the report window is closed.
        m_form3->close();
        QCOMPARE(lines->rowCount(), 2);
    }

    // Issues the user-template command while the full sales report is being prepared. The later
    // command wins: its title is printed, the window's buttons work, and nothing is asked.
    void twoBackgroundCommandsLeaveTheSecond()
    {
        m_menu->salesFull();
        m_menu->userTemplate();
        QVERIFY(m_form3->isVisible());
        // Both the indicator and the job must come to rest before the report text is read.
        QTRY_VERIFY(!m_form3->indicator->animate());
        QTRY_VERIFY(!part<ReportJob>(m_menu)->isBusy());
        QCoreApplication::processEvents();
        QVERIFY(texts().contains(QStringLiteral("Пользовательский отчёт")));
        QVERIFY(m_form3->Button3->isEnabled());
        QVERIFY(m_state->prompts.prompts.isEmpty());
    }

    // The window's buttons come back when the report preparations end, also
    // when another report was asked for meanwhile or the preparation failed.
    void buttonsComeBackWhenTheJobEnds_data()
    {
        QTest::addColumn<bool>("another");
        QTest::addColumn<bool>("fails");
        QTest::newRow("another report meanwhile") << true << false;
        QTest::newRow("preparation failed") << false << true;
    }
    void buttonsComeBackWhenTheJobEnds()
    {
        QFETCH(bool, another);
        QFETCH(bool, fails);
        // For the failure row the user template is overwritten with text that is not a template,
        // so its preparation fails and shows one message.
        if (fails) {
            QFile broken(m_dir->filePath(QStringLiteral("Report/RepUser.fr3")));
            QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write("<not a template");
        }
        m_menu->userTemplate();
        // The buttons go off as soon as the command starts.
        QVERIFY(!m_form3->Button1->isEnabled());
        // The sales command arrives while the user report is still being prepared.
        if (another)
            m_menu->salesFull();
        QTRY_VERIFY(!part<ReportJob>(m_menu)->isBusy());
        QTRY_VERIFY(m_form3->Button1->isEnabled());
        for (QPushButton *b : {m_form3->Button2, m_form3->Button3, m_form3->Button4, m_form3->designerButton})
            QVERIFY(b->isEnabled());
        // One prompt, the failure message, when the template is broken, and none otherwise.
        QCOMPARE(m_state->prompts.prompts.size(), fails ? 1 : 0);
    }

    void missingTemplateGivesEmptyReport()
    {
        m_menu->salesByGoods(); // RepGr.fr3 is not in this Report folder
        QTRY_VERIFY(!m_form3->indicator->animate());
        // The missing template gives zero pages, and the next line checks that no message appears.
        QCOMPARE(m_form3->preview->pageCount(), 0);
        QVERIFY(m_state->prompts.prompts.isEmpty());
    }

    // "Приказ 49" asks for its period first (the earlier date first, whatever
    // picker holds it) and sums that period only; the next time the pickers
    // show it again, also in a new window.
    void order49AsksForItsPeriod()
    {
        // A third sale adds four Сок on 5 December, outside the period chosen below, so it must
        // not be counted.
        m_db->exec(QStringLiteral(
            "INSERT INTO tb_pr (di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, tax_pr, zn) VALUES"
            " (30, 2, '2026-12-05 09:00:00', '30', 'Сок', 4, 40, 160, '1', 'AB1')"));
        // Gives Сок the factor 0.5 used in the summed columns.
        m_db->exec(QStringLiteral("INSERT INTO tb_k (name_pr, type, kf) VALUES ('Сок', 'напитки', 0.5)"));
        m_menu->order49();
        auto *period = m_window->findChild<QDialog *>(QStringLiteral("Order49Period"));
        QVERIFY(period && period->isVisible());
        QVERIFY(!m_form3->isVisible());
        // No period kept yet: the month of the start so far.
        const QDate today = m_state->start.started.date();
        QCOMPARE(part<QDateEdit>(period, "DateTimePicker1")->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(part<QDateEdit>(period, "DateTimePicker2")->date(), today);

        // The later date goes in the first picker and the earlier in the second. The report still
        // covers 01-12-26 to 04-12-26, as the title check shows.
        part<QDateEdit>(period, "DateTimePicker1")->setDate(QDate(2026, 12, 4));
        part<QDateEdit>(period, "DateTimePicker2")->setDate(QDate(2026, 12, 1));
        part<QPushButton>(period, "order49Prepare")->click();
        QVERIFY(!period->isVisible());
        QVERIFY(m_form3->isVisible());
        QVERIFY(!m_form3->indicator->animate()); // shown: nothing is being prepared
        QVERIFY(texts().contains(QStringLiteral("Сводный отчёт по Приказу 49")));
        QVERIFY(texts().contains(QStringLiteral("за период с 01-12-26 по 04-12-26")));
        // Сок: 1 sold in the period (the 4 of 05-12-26 are not), times 0.5.
        const QStringList printed = texts();
        const qsizetype row = printed.indexOf(QStringLiteral("Сок"));
        QVERIFY2(row > 0, qPrintable(printed.join(u'|')));
        // The three cells after the name are the quantity 1, the factor 0.5, and their product 1 ×
        // 0.5 = 0.5.
        QCOMPARE(printed.mid(row + 1, 3), QStringList({u"1.000"_s, u"0.500"_s, u"0.500"_s}));

        // A new period dialog with no parent shows the period kept from the run above, with the
        // earlier date first.
        Order49Period next(today, nullptr);
        QCOMPARE(part<QDateEdit>(&next, "DateTimePicker1")->date(), QDate(2026, 12, 1));
        QCOMPARE(part<QDateEdit>(&next, "DateTimePicker2")->date(), QDate(2026, 12, 4));
        QVERIFY(!m_form3->report.prepared().pages.empty());
        // Clears the stored settings so the kept period does not reach later tests.
        UserSettings::open()->clear();
    }

    // "Отмена" prepares nothing.
    void order49Cancelled()
    {
        m_menu->order49();
        auto *period = m_window->findChild<QDialog *>(QStringLiteral("Order49Period"));
        QVERIFY(period && period->isVisible());
        // Rejecting the dialog is the Отмена path.
        period->reject();
        QVERIFY(!m_form3->isVisible());
        QVERIFY(m_form3->report.prepared().pages.empty());
    }

    void closingAfterReceiptsReportRestoresReceipts()
    {
        // The receipts report changes the journal's filter to a BETWEEN date range.
        m_menu->receipts();
        QTRY_VERIFY(!part<ReportJob>(m_menu)->isBusy());
        QVERIFY(m_journal->shownDocuments().where.contains(QStringLiteral("BETWEEN")));
        m_form3->close();
        // Closing the report window puts the journal back on its per-register filter.
        QCOMPARE(m_journal->shownDocuments().where, QStringLiteral("z=:z and zn=:zn"));
    }

private:
    // The name in the grid's first row as currently sorted and filtered.
    QString firstName() const
    {
        return part<QTableView>(m_sales, "dbgrd3")->model()->index(0, SalesLinesModel::Name).data().toString();
    }
    // Every item text of every prepared page, in page order, so tests can search the report
    // output.
    QStringList texts() const
    {
        QStringList out;
        for (const ReportPage &page : m_form3->report.prepared().pages)
            for (const ReportItem &item : page.items)
                out << item.text;
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
    std::unique_ptr<RunState> m_state;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RegisterListModel> m_registers;
    std::unique_ptr<RegisterSelection> m_selection;
    std::unique_ptr<ReportWindow> m_form3;
    // The sales tab, the journal tab and the menu are parented to m_window and deleted with it, so
    // they are held as plain pointers.
    SalesTab *m_sales = nullptr;
    JournalTab *m_journal = nullptr;
    ReportMenu *m_menu = nullptr;
};

QTEST_MAIN(TestReportMenu)
#include "tst_reportmenu.moc"

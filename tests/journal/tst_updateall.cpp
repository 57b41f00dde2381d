/*
 * Tests "Обновить все" on the journal tab. UpdateRig first lists registers at an address where no
 * register is expected to answer, then two simulated registers, and shows the tab. Each test
 * clicks UpdateAll and waits until the UpdateAllDialog stops running. It then checks the dialog's
 * status line for each register in the order they were listed, the summary label, the closing
 * message and the stored Z report counts.
 */
#include "JournalTabPage.h"
#include "SimulatedRegister.h"
#include "TestParts.h"

#include "app/tabs/JournalTab.h"
#include "app/tabs/UpdateAllDialog.h"
#include "core/Formats.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// Two simulated registers listed after those that answer nowhere, and the journal tab.
struct UpdateRig : JournalTabPage {
    // Unreachable registers come first, so they take the dialog's first rows; by default there is
    // one, AB1.
    explicit UpdateRig(const QStringList &options, const QStringList &unreachable = {u"AB1"_s})
    {
        for (const QString &zn : unreachable)
            db.addRegister(zn, QStringLiteral("127.0.0.1:1"));
        const QStringList serials{QStringLiteral("SM4101000001"), QStringLiteral("SM4101000002")};
        for (int i = 0; i < 2; ++i) {
            // Each simulator gets its own serial and seed (3 and 4), then the test's options; a
            // failed start calls qFatal, because QVERIFY cannot return from a constructor.
            if (!sims[i].start(QStringList{u"--serial"_s, serials[i], u"--seed"_s, QString::number(i + 3)} + options))
                qFatal("simulator: %s", qPrintable(sims[i].errorString()));
            db.addRegister(serials[i], sims[i].address(), sims[i].password());
        }
        showTab();
    }
    // The simulators are members, so they serve for the rig's whole life.
    SimulatedRegister sims[2];
};
} // namespace

// "Обновить все" on the journal tab: every listed register's journal, with a
// state line per register and one "Стоп" for all.
class TestUpdateAll : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Formats::applyRunningFormats(); }

    void storesEveryRegister()
    {
        UpdateRig rig({u"--z-reports"_s, u"3"_s, u"--docs-per-z"_s, u"4"_s});
        QCOMPARE(part<QPushButton>(rig.tab, "UpdateAll")->text(), QStringLiteral("Обновить все"));
        QTest::mouseClick(part<QPushButton>(rig.tab, "UpdateAll"), Qt::LeftButton);
        // The single-register "Обновить" stays disabled while "Обновить все" runs, and is enabled
        // again once the dialog stops running.
        QVERIFY(!part<QPushButton>(rig.tab, "Button2")->isEnabled());
        QVERIFY(part<UpdateAllDialog>(rig.tab)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!part<UpdateAllDialog>(rig.tab)->isRunning(), 30000);
        QVERIFY(part<QPushButton>(rig.tab, "Button2")->isEnabled());
        // The failure with its detail: what the connection said.
        const QString failure = part<UpdateAllDialog>(rig.tab)->status(0);
        QVERIFY2(failure.startsWith(QStringLiteral("ошибка: РРО не отвечает по адресу 127.0.0.1:1 ")),
                 qPrintable(failure));
        for (int row : {1, 2}) {
            QVERIFY2(part<UpdateAllDialog>(rig.tab)->status(row).startsWith(QStringLiteral("готово: Z-отчётов 3, документов ")),
                     qPrintable(part<UpdateAllDialog>(rig.tab)->status(row)));
            // Rows 1 and 2 map to SM4101000001 and SM4101000002 through arg(row), and each stores
            // all 3 Z reports.
            QCOMPARE(rig.db.count(QStringLiteral("tb_z"), QStringLiteral("SM410100000%1").arg(row)), 3);
        }
        // mid(8) drops the 8 characters of "ошибка: " from the status line, so the message line
        // reads "AB1: " followed by the bare error.
        QCOMPARE(rig.db.prompts.lastMessage(),
                 QStringLiteral("Ошибка: Не выполнено на 1 РРО из 3\nAB1: ") + failure.mid(8));
    }

    // The summary and the closing message name every register that failed,
    // each with its error; "Закрыть" closes the list once all have ended.
    void everyFailureIsNamed()
    {
        UpdateRig rig({u"--z-reports"_s, u"1"_s, u"--docs-per-z"_s, u"1"_s}, {u"AB1"_s, u"AB2"_s});
        QTest::mouseClick(part<QPushButton>(rig.tab, "UpdateAll"), Qt::LeftButton);
        auto *dialog = part<UpdateAllDialog>(rig.tab);
        // "Закрыть" stays disabled until every register has ended.
        QVERIFY(!part<QPushButton>(dialog, "UpdateAllClose")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), 30000);
        // Four registers in all: two unreachable and two simulated; only the failed ones are
        // named.
        QCOMPARE(part<QLabel>(dialog, "UpdateAllSummary")->text(),
                 QStringLiteral("Не выполнено на 2 РРО из 4: AB1, AB2"));
        const QStringList message = rig.db.prompts.lastMessage().split(QLatin1Char('\n'));
        QCOMPARE(message.size(), 3);
        QCOMPARE(message.at(0), QStringLiteral("Ошибка: Не выполнено на 2 РРО из 4"));
        for (int row : {0, 1}) {
            QCOMPARE(message.at(row + 1), QStringLiteral("AB%1: ").arg(row + 1) + dialog->status(row).mid(8));
            QVERIFY2(message.at(row + 1).contains(QStringLiteral("РРО не отвечает по адресу 127.0.0.1:1")),
                     qPrintable(message.at(row + 1)));
        }
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(part<QPushButton>(dialog, "UpdateAllClose"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    // "Стоп" ends every download; the user's own stop is no failure: each line
    // says "остановлено" and the closing message carries no error.
    void stopEndsEveryDownload()
    {
        // No unreachable registers, and 40 slow Z reports, so both downloads are still running
        // when the stop comes.
        UpdateRig rig({u"--z-reports"_s, u"40"_s, u"--docs-per-z"_s, u"2"_s, u"--delay-ms"_s, u"200"_s}, {});
        QTest::mouseClick(part<QPushButton>(rig.tab, "UpdateAll"), Qt::LeftButton);
        auto *dialog = part<UpdateAllDialog>(rig.tab);
        // Waits until row 0 reports a Z report in progress before stopping.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->status(0).startsWith(QStringLiteral("Z-отчёт ")), 20000);
        // The tab's own "Стоп" stops the whole batch.
        QTest::mouseClick(part<QPushButton>(rig.tab, "Button8"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), 5000);
        for (int row : {0, 1})
            QCOMPARE(dialog->status(row), QStringLiteral("остановлено"));
        QCOMPARE(part<QLabel>(dialog, "UpdateAllSummary")->text(), QStringLiteral("остановлено"));
        QCOMPARE(rig.db.prompts.lastMessage(), QStringLiteral("РРО «ОРНЕТА»: остановлено"));
        QVERIFY(rig.db.prompts.firstError().isEmpty());
        // Here all 40 Z report rows are expected to be stored, while the documents reached a lower
        // Z report number before the stop.
        QVERIFY(rig.db.count(QStringLiteral("tb_z"), QStringLiteral("SM4101000001")) == 40);
        QVERIFY(rig.db.rows(QStringLiteral("SELECT MAX(z) FROM tb_ch WHERE zn='SM4101000001'")).value(0).toInt() < 40);
    }
};

QTEST_MAIN(TestUpdateAll)
#include "tst_updateall.moc"

/*
 * Drives the window's workbook menu actions end to end. HOME points at a temporary folder and
 * XDG_CONFIG_HOME is unset. Two grid rows are filled and saved through the save action, which
 * takes a queued file answer. The grid is then cleared and the saved .xlsx is opened through the
 * open action.
 */
#include "RunState.h"
#include "TestParts.h"
#include "app/widgets/GoodsGridView.h"
#include "app/main/MainWindow.h"
#include "goods/GoodsGrid.h"

#include <QAction>
#include <QtTest>

using namespace Qt::StringLiterals;

// The "XLS" entries of the file menu save and open the goods grid of the window.
class TestWorkbookMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveThenOpenThroughTheMenu()
    {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        RunState run;
        MainWindow form(run.context(), run.start);
        GoodsGrid &grid = form.findChild<GoodsGridView *>(QStringLiteral("StringGrid1"))->goods();
        QAction *open = part<QAction>(&form, "X2"), *save = part<QAction>(&form, "X3");
        QVERIFY(open->isEnabled() && save->isEnabled());
        grid.setRowTexts(1, {u"20"_s, u""_s, u"Хлеб"_s});
        grid.setRowTexts(2, {u"3"_s, u""_s, u"Молоко"_s});

        const QString file = home.filePath(u"goods"_s);
        run.prompts.fileAnswers.enqueue(file);
        save->trigger();
        QCOMPARE(run.prompts.lastMessage(), QStringLiteral("Успешно: Данные записаны"));
        // The save adds ".xlsx" to the name answered, so the open below is given that full name.
        QVERIFY(QFileInfo::exists(file + u".xlsx"_s));

        grid.clearGoods();
        run.prompts.fileAnswers.enqueue(file + u".xlsx"_s);
        open->trigger(); // the workbook is read off the window's thread
        // QTRY_VERIFY keeps processing events until the background read ends, so the grid is
        // checked only after it is filled.
        QTRY_VERIFY(!form.commandsRunning());
        QCOMPARE(run.prompts.lastMessage(), QStringLiteral("Успешно: Данные считаны"));
        QCOMPARE(grid.cell(2, 1), QStringLiteral("Молоко"));
        QCOMPARE(grid.cell(2, 2), QStringLiteral("Хлеб"));
        // After the read the grid holds 15000 rows, not only the two that were written.
        QCOMPARE(grid.rows(), 15000);
    }
};

QTEST_MAIN(TestWorkbookMenu)
#include "tst_workbookmenu.moc"

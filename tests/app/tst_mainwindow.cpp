/*
 * Drives the main window through Qt Test slots, each building a fresh RunState and a MainWindow
 * from its context and start data, then acting on named child parts found with part<T>() and
 * checking what the window shows and what run.prompts recorded. Answers to dialogs are queued on
 * run.prompts before the action that asks, so prompts return at once without a user. A
 * SimulatedRegister serves register commands on a local address, and its request log tells whether
 * anything was written. Tests that change the current folder, the default locale or the stored
 * settings put them back, because all slots run in one process and later ones expect the starting
 * state.
 */
#include "RunState.h"
#include "SimulatedRegister.h"
#include "TestParts.h"
#include "app/main/ApplicationSetup.h"
#include "app/main/MainWindow.h"
#include "app/main/UserSettings.h"
#include "app/widgets/GoodsGridView.h"
#include "core/MhtDocument.h"
#include "core/Worker.h"
#include "goods/GoodsGrid.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainWindow : public QObject {
    Q_OBJECT
private:
    // Gathers the captions a user sees, in action order: separators and hidden actions are
    // skipped, so comparisons are against the visible menu only.
    static QStringList entries(QMenu *menu)
    {
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                texts << a->text();
        return texts;
    }
    // Returns the submenu of the first action whose text matches exactly, or nullptr when none
    // matches or that action has no menu.
    static QMenu *submenu(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a->menu();
        return nullptr;
    }

private Q_SLOTS:
    // Checks the caption, the start size and the page tabs in order.
    void captionSizeAndTabs()
    {
        RunState run;
        MainWindow form(run.context(), run.start);
        QCOMPARE(form.windowTitle(), QStringLiteral("РРО «ОРНЕТА» v1.0 (2021) "));
        // The designed size is the first and the least.
        form.show();
        QCOMPARE(form.size(), QSize(1167, 671));
        QCOMPARE(form.minimumSize(), QSize(1167, 671));
        // Limits above 4000 on both sides show the window is not fixed at its designed size and
        // may grow.
        QVERIFY(form.maximumWidth() > 4000 && form.maximumHeight() > 4000);
        QTabWidget *tabs = part<QTabWidget>(&form, "PageControl1");
        const QStringList captions = {u"Кодировка РРО"_s,   u"Чтение КЛЭФ"_s, u"Отчёт Продаж"_s, u"Отчёт Приказ 49"_s,
                                      u"Регистрация PPO"_s, u"Код УКТ ВЭД"_s, u"Справочник"_s};
        // Paired with captions by index, so the fourth and seventh pages exist but are hidden.
        const QList<bool> visible = {true, true, true, false, true, true, false};
        // Comparing the counts first keeps the loop's index inside both lists.
        QCOMPARE(tabs->count(), captions.size());
        for (int i = 0; i < tabs->count(); ++i) {
            QCOMPARE(tabs->tabText(i), captions[i]);
            QCOMPARE(tabs->isTabVisible(i), visible[i]);
        }
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // A database that cannot be opened is reported once; the window runs on
    // with empty tabs, and the file is left as it was.
    void brokenDatabaseShowsTheFailure()
    {
        // The file has a database name but plain text in it, so opening it as a database must
        // fail.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bazess.accdb"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
        file.close();
        RunState run;
        MainWindow form(run.context(), run.start);
        // openDatabase reports the failure by returning false rather than throwing.
        QVERIFY(!form.openDatabase(path));
        // Exactly one prompt: the failure is not reported twice.
        QCOMPARE(run.prompts.prompts.size(), 1);
        QCOMPARE(run.prompts.lastMessage(), QStringLiteral("Тевалор: Ошибка Базы данных (MS Access)"));
        // An empty lookup list shows that no rows were loaded.
        QCOMPARE(part<QComboBox>(&form, "DBLookupComboBox1")->count(), 0);
        // Reading the bytes back proves the failed open did not rewrite or truncate the file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
    }

    // Exact captions (no name appended by the platform), and Qt's own dialogs and
    // calendars in Russian.
    void applicationSetUp()
    {
        // Runs the setup on the shared application object, so its effects last for the slots that
        // follow.
        QVERIFY(setUpApplication(*qApp));
        // Equal names mean the platform appends nothing to window captions.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        // A translated Qt string differing from its source shows Qt's own translations were
        // loaded.
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
        // The default locale is now Russian, checked through month 12's standalone name.
        QCOMPARE(QLocale().standaloneMonthName(12), QStringLiteral("декабрь"));
        RunState run;
        MainWindow form(run.context(), run.start);
        QCOMPARE(form.windowTitle(), QStringLiteral("РРО «ОРНЕТА» v1.0 (2021) "));
        // Back to the C locale so later tests do not format numbers or dates in Russian.
        QLocale::setDefault(QLocale::c());
    }

    void menuBarInOrder()
    {
        RunState run;
        MainWindow form(run.context(), run.start);
        QStringList top;
        for (QAction *a : form.menuBar()->actions())
            top << a->text();
        QCOMPARE(top, QStringList({u"Файл"_s, u"Правка"_s, u"Настройка"_s, u"Отчёт"_s, u"Справка"_s}));
        // Index 0 is the first top-level entry checked just above.
        QMenu *file = form.menuBar()->actions().at(0)->menu();
        QCOMPARE(entries(file), QStringList({u"Открыть кодировку"_s, u"Сохранить кодировку"_s, u"Перезапустить"_s,
                                             u"Восстановить БД"_s, u"Выход"_s}));
        // submenu() returns nullptr on a caption mismatch, so these captions must match exactly.
        QCOMPARE(entries(submenu(file, u"Открыть кодировку"_s)), QStringList({u"XLS"_s, u"CSV"_s}));
        QCOMPARE(entries(submenu(file, u"Сохранить кодировку"_s)), QStringList({u"XLS"_s, u"CSV"_s}));
        QCOMPARE(entries(form.menuBar()->actions().at(1)->menu()),
                 QStringList({u"Копировать"_s, u"Вставить"_s, u"Очистить всё"_s}));
        QCOMPARE(entries(form.menuBar()->actions().at(2)->menu()),
                 QStringList({u"Регистрация ПК в РРО"_s, u"Отмена Регистрации"_s}));
        QMenu *report = form.menuBar()->actions().at(3)->menu();
        QCOMPARE(entries(report), QStringList({u"Продаж за период"_s, u"Приказ 49"_s}));
        QCOMPARE(entries(submenu(report, u"Продаж за период"_s)),
                 QStringList({u"по фильтру полный"_s, u"по товарам полный"_s, u"по товарам короткий"_s,
                              u"по товарам  за дату"_s, u"по чекам"_s, u"пользовательский"_s}));
        QCOMPARE(entries(form.menuBar()->actions().at(4)->menu()),
                 QStringList({u"Подключение"_s, u"Ошибки РРО"_s, u"О разработчике"_s, u"О программе"_s}));
    }

    // The help files show in a window of the program, read from the current
    // folder at the moment of the click; a missing one is said plainly.
    void helpFilesShowInTheProgram()
    {
        RunState run;
        MainWindow form(run.context(), run.start);
        QTemporaryDir other;
        // A minimal multipart file: a plain-text part first, then an HTML part in quoted-printable
        // with a soft line break ("=" before CRLF), which joins the heading line to the next one.
        // The expected text below shows the plain part is passed over and the HTML part is
        // decoded.
        QFile help(QDir(other.path()).filePath(QStringLiteral("Help.mht")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"B=x\"\r\n\r\n"
                   "--B=x\r\nContent-Type: text/plain\r\n\r\nnot this\r\n"
                   "--B=x\r\nContent-Type: text/html; charset=\"windows-1251\"\r\n"
                   "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                   "<html><body><h2>=CF=EE=E4=EA=EB=FE=F7=E5=ED=E8=E5</h2>=\r\n<p>text</p></body></html>\r\n"
                   "--B=x--\r\n");
        help.close();
        // The folder is switched only around the clicks, since the help files are read at the
        // moment of the click; it is restored at once.
        const QString start = QDir::currentPath();
        QDir::setCurrent(other.path());
        part<QAction>(&form, "menuHelpConnect")->trigger();
        // Only Help.mht was written, so this click must find no file.
        part<QAction>(&form, "menuHelpErrors")->trigger();
        QDir::setCurrent(start);

        // Found as a child by object name, yet it must be a top-level window of its own.
        auto *window = form.findChild<QTextBrowser *>(QStringLiteral("HelpWindow"));
        QVERIFY(window && window->isVisible() && window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("Подключение"));
        QVERIFY2(window->toPlainText().startsWith(QStringLiteral("Подключение\ntext")), qPrintable(window->toPlainText()));
        // One message only: the found file shows without any prompt, the missing one raises one.
        QCOMPARE(run.prompts.messages().size(), 1);
        QCOMPARE(run.prompts.messages().at(0).caption, QStringLiteral("Ошибка"));
        // The reported path uses native separators, e.g. backslashes on Windows.
        QCOMPARE(run.prompts.messages().at(0).text,
                 QStringLiteral("Файл справки не найден:\n") +
                     QDir::toNativeSeparators(QDir(other.path()).filePath(u"Error.mht"_s)));
    }

    // The files the program ships are read whole.
    void shippedHelpFilesHaveAPage_data()
    {
        // One row per help file shipped in the source tree.
        QTest::addColumn<QString>("file");
        QTest::newRow("Help.mht") << "Help.mht";
        QTest::newRow("Error.mht") << "Error.mht";
    }
    void shippedHelpFilesHaveAPage()
    {
        QFETCH(QString, file);
        // ORNETA_SOURCE_DIR is a string literal joined to "/help/" at compile time.
        QFile in(QStringLiteral(ORNETA_SOURCE_DIR "/help/") + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // MhtDocument::html pulls the HTML page out of the raw multipart bytes.
        const QString html = MhtDocument::html(in.readAll());
        QVERIFY(html.contains(QStringLiteral("<body")));
        QVERIFY(html.contains(QStringLiteral("РРО")));
    }

    // A file dialog has changed the current folder since the start.
    void restartStartsInStartFolder()
    {
        // Kept so the test can return to its own folder at the end.
        const QString testFolder = QDir::currentPath();
        QTemporaryDir startDir;
        RunState run;
        // The start folder differs from the current one, so the test can tell which one restart
        // uses.
        run.start.startFolder = startDir.path();
        MainWindow form(run.context(), run.start);
        QString startedIn;
        // Restart launches nothing here; the callback records the current folder at call time and
        // the folder passed, joined by '|'.
        form.startInstance = [&](const QString &, const QString &folder) {
            startedIn = QDir::currentPath() + QLatin1Char('|') + folder;
            return false; // stay alive: the test is still running
        };
        QTemporaryDir other;
        // Moves away from the start folder as a file dialog would.
        QDir::setCurrent(other.path());
        part<QAction>(&form, "menuRestart")->trigger();
        // Both halves equal the start folder: restart switches the current folder before it
        // launches, and passes the same folder.
        QCOMPARE(startedIn, startDir.path() + QLatin1Char('|') + startDir.path());
        // The switch is not undone after the launch.
        QCOMPARE(QDir::currentPath(), startDir.path());
        // Back to the test's own folder for the slots that follow.
        QDir::setCurrent(testFolder);
    }

    void aboutShowsOneMessage()
    {
        RunState run;
        MainWindow form(run.context(), run.start);
        part<QAction>(&form, "menuAboutProgram")->trigger();
        QCOMPARE(run.prompts.messages().size(), 1);
        const auto shown = run.prompts.messages().constFirst();
        // The caption is wrapped in double quotes, and the text spans exactly three lines.
        QVERIFY(shown.caption.startsWith(QLatin1Char('"')) && shown.caption.endsWith(QLatin1Char('"')));
        QCOMPARE(shown.text.split(QLatin1Char('\n')).size(), 3);
    }

    // Closing the window stops the register command under way: the program
    // does not wait for a register that takes its time.
    void closingStopsARunningCommand()
    {
        SimulatedRegister sim;
        // A 5000 ms delay keeps the command running well past the point where the window closes.
        QVERIFY2(sim.start({u"--delay-ms"_s, u"5000"_s}), qPrintable(sim.errorString()));
        RunState run;
        MainWindow form(run.context(), run.start);
        // Commands go to the simulated register's address and password.
        form.setActiveRegisterSource([&] { return RegisterTarget{u"SN"_s, sim.address(), sim.password()}; });
        form.show();
        Worker *commands = part<Worker>(&form, "RegisterCommands");
        part<QPushButton>(&form, "подключить")->click();
        // Checked before closing, so the later check shows close stopped it rather than it never
        // starting.
        QVERIFY(commands->isRunning());
        QElapsedTimer clock;
        clock.start();
        form.close();
        QTRY_VERIFY_WITH_TIMEOUT(!commands->isRunning(), 2000);
        // Under 1000 ms against a 5000 ms delay: close cancels the command and does not wait for
        // the register.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // A cancelled command shows no error.
        QVERIFY(run.prompts.messages().isEmpty());
    }

    // The window grows, and the goods grid with it (its name column takes the
    // room); the size, the place and a column width the user dragged come back
    // in the next window, and so does a maximised window.
    void windowGrowsAndComesBackAsLeft()
    {
        RunState run;
        const QSize grown(1600, 900);
        int codeWidth = 0;
        {
            MainWindow form(run.context(), run.start);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            auto *goods = part<QTableView>(&form, "StringGrid1");
            const int gridWidth = goods->width();
            const int nameWidth = goods->columnWidth(GoodsGrid::Name);
            form.resize(grown);
            QTRY_COMPARE(form.size(), grown);
            // The grid grows by exactly the added width: 1600 − 1167 = 433 pixels added to its old
            // width.
            QTRY_COMPARE(goods->width(), gridWidth + grown.width() - 1167);
            // The name column takes what the others leave.
            auto columnsWidth = [goods] {
                int sum = 0;
                for (int c = 0; c < goods->model()->columnCount(); ++c)
                    sum += goods->columnWidth(c);
                return sum;
            };
            // The columns fill the viewport with no gap or overflow.
            QTRY_COMPARE(columnsWidth(), goods->viewport()->width());
            // More than 300 of the 433 added pixels go to the name column.
            QVERIFY(goods->columnWidth(GoodsGrid::Name) > nameWidth + 300);

            QHeaderView *titles = goods->horizontalHeader();
            // The last pixel of the Code section, at mid height of the header, where a drag
            // resizes that section.
            const QPoint edge(titles->sectionViewportPosition(GoodsGrid::Code) + titles->sectionSize(GoodsGrid::Code) -
                                  1,
                              titles->height() / 2);
            QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
            QTest::mouseMove(titles->viewport(), edge + QPoint(60, 0));
            QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
            codeWidth = goods->columnWidth(GoodsGrid::Code);
            // A 60 pixel drag leaves the column at least 180 wide.
            QVERIFY2(codeWidth >= 180, qPrintable(QString::number(codeWidth)));
            form.close();
        }
        {
            // Same RunState, so what the first window stored on closing reaches this one.
            MainWindow again(run.context(), run.start);
            again.show();
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            QCOMPARE(again.size(), grown);
            QTRY_COMPARE(part<QTableView>(&again, "StringGrid1")->columnWidth(GoodsGrid::Code), codeWidth);
            // Maximised then closed, so the third window must start maximised.
            again.showMaximized();
            QTRY_VERIFY(again.isMaximized());
            again.close();
        }
        {
            MainWindow maximised(run.context(), run.start);
            maximised.show();
            QTRY_VERIFY(maximised.isMaximized());
        }
        // The next windows of this test start as designed.
        UserSettings::open()->clear();
    }

    // Closing over goods edits asks first: "Отмена" keeps the window and the
    // grid, "Не сохранять" closes without a word to the register, "Сохранить"
    // writes the goods and closes once the register took every one of them.
    void closingAsksAboutUnsavedGoods_data()
    {
        // Index of the answer chosen, in the offered order checked below: 0 Сохранить, 1 Не
        // сохранять, 2 Отмена.
        QTest::addColumn<int>("answer");
        // Whether the target address is the simulated register or one where no register answers.
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("Отмена") << 2 << true << false << false;
        QTest::newRow("Не сохранять") << 1 << true << true << false;
        QTest::newRow("Сохранить") << 0 << true << true << true;
        // A save that the register cannot take keeps the window open and writes nothing.
        QTest::newRow("Сохранить, РРО не отвечает") << 0 << false << false << false;
    }

    void closingAsksAboutUnsavedGoods()
    {
        QFETCH(int, answer);
        QFETCH(bool, reachable);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        SimulatedRegister sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        RunState run;
        MainWindow form(run.context(), run.start);
        // Succeeds for a path where no file exists yet.
        QVERIFY(form.openDatabase(dir.filePath(u"bazess.accdb"_s)));
        const RegisterTarget target{u"SM4101000001"_s, reachable ? sim.address() : u"127.0.0.1:1"_s, sim.password()};
        form.setActiveRegisterSource([target] { return target; });
        form.show();
        GoodsGrid &grid = part<GoodsGridView>(&form, "StringGrid1")->goods();
        // Ten cells for row 1; filling it gives the window unsaved goods edits.
        const QStringList goods = {u"9"_s, u""_s, u"Торт"_s, u"12.50"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u"0"_s, u""_s};
        grid.setRowTexts(1, goods);
        // Queued before close so the Choose prompt takes it at once.
        run.prompts.choiceAnswers.enqueue(answer);

        form.close();
        QCOMPARE(run.prompts.prompts.first().kind, RecordingPrompts::Prompt::Choose);
        QCOMPARE(run.prompts.prompts.first().text, u"Сохранить изменения таблицы кодов?"_s);
        QCOMPARE(run.prompts.prompts.first().answers, QStringList({u"Сохранить"_s, u"Не сохранять"_s, u"Отмена"_s}));
        // The save goes through register commands, so the outcome is judged only after they end.
        QTRY_VERIFY(!form.commandsRunning());
        QCOMPARE(!form.isVisible(), closed);
        bool posted = false;
        // Any POST in the log counts as a write to the register.
        for (const LoggedRequest &request : sim.requestLog())
            posted = posted || request.method == "POST";
        QCOMPARE(posted, written);
        // The write may fill cells the model adds; the goods stay.
        QCOMPARE(grid.cell(GoodsGrid::Code, 1), goods[GoodsGrid::Code]);
        QCOMPARE(grid.cell(GoodsGrid::Name, 1), goods[GoodsGrid::Name]);
        // A refused close, by Отмена or a failed save, leaves the whole row as entered.
        if (!closed) {
            QCOMPARE(grid.rowTexts(1), goods);
            // Closed again, the question comes again.
            run.prompts.choiceAnswers.enqueue(2);
            form.close();
            QVERIFY(form.isVisible());
            QCOMPARE(run.prompts.prompts.last().kind, RecordingPrompts::Prompt::Choose);
        }
    }

    // Nothing to lose: no question.
    void closingWithoutEditsAsksNothing()
    {
        RunState run;
        MainWindow form(run.context(), run.start);
        form.show();
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(run.prompts.prompts.isEmpty());
    }

    // A cancelled restore leaves the database in use open, its rows in the views.
    void cancelledRestoreKeepsTheDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bazess.accdb"_s);
        {
            // Scoped so this connection is closed before the window opens the same file.
            Database db;
            db.open(path);
            // A row whose zn should show in the lookup list once the window has the file open.
            db.exec(u"INSERT INTO tb_zn (zn, ip, pass) VALUES ('AB1', '127.0.0.1:1', 'p')"_s);
        }
        RunState run;
        run.start.startFolder = dir.path();
        MainWindow form(run.context(), run.start);
        QVERIFY(form.openDatabase(path));
        run.prompts.confirmAnswers.enqueue(true); // the archive dialog is then cancelled
        part<QAction>(&form, "N29")->trigger();
        // The last prompt is the archive file dialog, which the empty answer queue leaves
        // cancelled.
        QCOMPARE(run.prompts.prompts.last().kind, RecordingPrompts::Prompt::OpenFile);
        // The database opened before is still open, at the same path, with its rows shown.
        QVERIFY(form.database().isOpen());
        QCOMPARE(form.database().path(), path);
        QCOMPARE(part<QComboBox>(&form, "DBLookupComboBox1")->currentText(), u"AB1"_s);
    }
};

// Creates the application object and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

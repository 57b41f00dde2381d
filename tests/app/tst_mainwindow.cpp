#include "app/ApplicationSetup.h"
#include "app/TForm1.h"
#include "core/Formats.h"
#include "core/MhtDocument.h"
#include "core/RecordingPrompts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSemaphore>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThreadPool>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private:
    static QStringList entries(QMenu *menu)
    {
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                texts << a->text();
        return texts;
    }
    static QMenu *submenu(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a->menu();
        return nullptr;
    }

    // Every start writes the database and its archive into the current folder.
    QTemporaryDir m_startDir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_startDir.path())); }

    void captionSizeAndTabs()
    {
        RecordingPrompts prompts;
        TForm1 form(prompts);
        QCOMPARE(form.windowTitle(), QStringLiteral("РРО «ОРНЕТА» v1.0 (2021) "));
        QCOMPARE(form.centralWidget()->size(), QSize(1167, 652));
        QTabWidget *tabs = form.PageControl1;
        const QStringList captions = {"Кодировка РРО", "Чтение КЛЭФ", "Отчёт Продаж", "Отчёт Приказ 49",
                                      "Регистрация PPO", "Код УКТ ВЭД", "Справочник"};
        const QList<bool> visible = {true, true, true, false, true, true, false};
        QCOMPARE(tabs->count(), captions.size());
        for (int i = 0; i < tabs->count(); ++i) {
            QCOMPARE(tabs->tabText(i), captions[i]);
            QCOMPARE(tabs->isTabVisible(i), visible[i]);
        }
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // Exact captions (no name appended by the platform), and Qt's own dialogs and
    // calendars in Russian.
    void applicationSetUp()
    {
        QVERIFY(setUpApplication(*qApp));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
        QCOMPARE(QLocale().standaloneMonthName(12), QStringLiteral("декабрь"));
        RecordingPrompts prompts;
        TForm1 form(prompts);
        QCOMPARE(form.windowTitle(), QStringLiteral("РРО «ОРНЕТА» v1.0 (2021) "));
        QLocale::setDefault(QLocale::c());
    }

    void menuBarInOrder()
    {
        RecordingPrompts prompts;
        TForm1 form(prompts);
        QStringList top;
        for (QAction *a : form.menuBar()->actions())
            top << a->text();
        QCOMPARE(top, QStringList({"Файл", "Правка", "Настройка", "Отчёт", "Справка"}));
        QMenu *file = form.menuBar()->actions().at(0)->menu();
        QCOMPARE(entries(file),
                 QStringList({"Открыть кодировку", "Сохранить кодировку", "Перезапустить", "Восстановить БД", "Выход"}));
        QCOMPARE(entries(submenu(file, "Открыть кодировку")), QStringList({"XLS", "CSV"}));
        QCOMPARE(entries(submenu(file, "Сохранить кодировку")), QStringList({"XLS", "CSV"}));
        QCOMPARE(entries(form.menuBar()->actions().at(1)->menu()), QStringList({"Копировать", "Вставить", "Очистить всё"}));
        QCOMPARE(entries(form.menuBar()->actions().at(2)->menu()),
                 QStringList({"Регистрация ПК в РРО", "Отмена Регистрации"}));
        QMenu *report = form.menuBar()->actions().at(3)->menu();
        QCOMPARE(entries(report), QStringList({"Продаж за период", "Приказ 49"}));
        QCOMPARE(entries(submenu(report, "Продаж за период")),
                 QStringList({"по фильтру полный", "по товарам полный", "по товарам короткий", "по товарам  за дату",
                              "по чекам", "пользовательский"}));
        QCOMPARE(entries(form.menuBar()->actions().at(4)->menu()),
                 QStringList({"Подключение", "Ошибки РРО", "О разработчике", "О программе"}));
    }

    void firstLogLinesAndFormats()
    {
        Formats::resetToUserLocale(QLocale(QLocale::German, QLocale::Germany));
        RecordingPrompts prompts;
        TForm1 form(prompts);
        const QStringList lines = form.activityLog.lines();
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines[0], QString());
        QCOMPARE(lines[1], QStringLiteral("запуск программы"));
        // The date and time line still uses the user's locale (German: dd.MM.yy).
        const QDateTime stamp = form.session.StampTime;
        QVERIFY2(lines[2].startsWith(stamp.toString(QStringLiteral("dd.MM.yy"))), qPrintable(lines[2]));
        QVERIFY(lines[2].contains(QStringLiteral("  ")));
        QCOMPARE(Formats::shortDateText(QDate(2026, 12, 14)), QStringLiteral("14-12-26"));
        QCOMPARE(Formats::toDouble(QStringLiteral("12.50")), 12.5);
        QCOMPARE(form.session.StartDir, QDir::currentPath());
    }

    // The help files show in a window of the program, read from the current
    // folder at the moment of the click; a missing one is said plainly.
    void helpFilesShowInTheProgram()
    {
        RecordingPrompts prompts;
        TForm1 form(prompts);
        QTemporaryDir other;
        QFile help(QDir(other.path()).filePath(QStringLiteral("Help.mht")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"B=x\"\r\n\r\n"
                   "--B=x\r\nContent-Type: text/plain\r\n\r\nnot this\r\n"
                   "--B=x\r\nContent-Type: text/html; charset=\"windows-1251\"\r\n"
                   "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                   "<html><body><h2>=CF=EE=E4=EA=EB=FE=F7=E5=ED=E8=E5</h2>=\r\n<p>text</p></body></html>\r\n"
                   "--B=x--\r\n");
        help.close();
        const QString start = QDir::currentPath();
        QDir::setCurrent(other.path());
        form.helpConnectClick();
        form.helpErrorsClick();
        QDir::setCurrent(start);

        auto *window = form.findChild<QTextBrowser *>(QStringLiteral("HelpWindow"));
        QVERIFY(window && window->isVisible() && window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("Подключение"));
        QVERIFY2(window->toPlainText().startsWith(QStringLiteral("Подключение\ntext")), qPrintable(window->toPlainText()));
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.messages().at(0).caption, QStringLiteral("Ошибка"));
        QCOMPARE(prompts.messages().at(0).text, QStringLiteral("Файл справки не найден:\n") +
                                                    QDir::toNativeSeparators(QDir(other.path()).filePath("Error.mht")));
    }

    // The files the program ships are read whole.
    void shippedHelpFilesHaveAPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Help.mht") << "Help.mht";
        QTest::newRow("Error.mht") << "Error.mht";
    }
    void shippedHelpFilesHaveAPage()
    {
        QFETCH(QString, file);
        QFile in(QStringLiteral(ORNETA_SOURCE_DIR "/help/") + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString html = MhtDocument::html(in.readAll());
        QVERIFY(html.contains(QStringLiteral("<body")));
        QVERIFY(html.contains(QStringLiteral("РРО")));
    }

    void restartStartsInStartFolder()
    {
        RecordingPrompts prompts;
        TForm1 form(prompts);
        QString startedIn;
        form.startInstance = [&](const QString &, const QString &folder) {
            startedIn = QDir::currentPath() + QLatin1Char('|') + folder;
            return false; // stay alive: the test is still running
        };
        QTemporaryDir other;
        QDir::setCurrent(other.path());
        form.restartClick();
        QCOMPARE(startedIn, form.session.StartDir + QLatin1Char('|') + form.session.StartDir);
        QCOMPARE(QDir::currentPath(), form.session.StartDir);
    }

    void aboutShowsOneMessage()
    {
        RecordingPrompts prompts;
        TForm1 form(prompts);
        form.aboutProgramClick();
        QCOMPARE(prompts.messages().size(), 1);
        const auto shown = prompts.messages().constFirst();
        QVERIFY(shown.caption.startsWith(QLatin1Char('"')) && shown.caption.endsWith(QLatin1Char('"')));
        QCOMPARE(shown.text.split(QLatin1Char('\n')).size(), 3);
    }

    void exitCancelsOnlyARunningJob()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QSemaphore started, release;
        auto running = BackgroundTask::start([&](BackgroundTask &) {
            started.release();
            release.acquire();
        });
        started.acquire();
        auto queued = BackgroundTask::start([](BackgroundTask &) {});
        QCOMPARE(queued->state(), BackgroundTask::Queued);
        {
            RecordingPrompts prompts;
            TForm1 form(prompts);
            form.task = queued;
            form.close();
            QVERIFY(!queued->isCancelRequested());
        }
        {
            RecordingPrompts prompts;
            TForm1 form(prompts);
            form.task = running;
            form.close();
            QVERIFY(running->isCancelRequested());
        }
        release.release();
        running->wait();
        queued->wait();
        QCOMPARE(running->state(), BackgroundTask::Cancelled);
        QCOMPARE(queued->state(), BackgroundTask::Finished);
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

// Renders the README's screenshots: the main window over the demo register,
// after a register check, a goods read and a journal download, one picture per
// tab, and the report window. Usage: orneta-screenshots OUTPUT_FOLDER
// (run from the program folder, with QT_QPA_PLATFORM=offscreen).
#include "app/ApplicationSetup.h"
#include "app/DataBinding.h"
#include "app/DemoRegister.h"
#include "app/JournalTab.h"
#include "app/ReportMenu.h"
#include "app/SalesTab.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "app/TForm3.h"
#include "core/RecordingPrompts.h"
#include "db/TForm2.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace
{
bool idle(const std::shared_ptr<BackgroundTask> &task)
{
    return !task || task->state() == BackgroundTask::Finished || task->state() == BackgroundTask::Cancelled;
}

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

void save(QWidget &widget, const QString &file)
{
    if (!widget.grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: orneta-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // A scratch start folder: the pictures must not depend on what ran before.
    QTemporaryDir start;
    QDir::setCurrent(start.path());
    QDir().mkdir(QStringLiteral("Report"));
    const QDir templates(QCoreApplication::applicationDirPath() + QStringLiteral("/Report"));
    for (const QString &name : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(name), QStringLiteral("Report/") + name);

    RecordingPrompts prompts;
    ActivityLog log;
    Session session;
    const CommandContext context{log, prompts, session};
    const QString database = start.filePath(QStringLiteral("bazes/bazess.accdb"));
    StartUp::run(context, start.path(), database);
    TForm1 form1(context);
    auto *form2 = new TForm2(&form1);
    form2->openAtStart(database, prompts);
    bindDataModule(form1, *form2);
    DemoRegister demo;
    if (!demo.start(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "%s\n", qPrintable(demo.errorString()));
        return 1;
    }
    demo.enterInto(*form2);
    // A few reference rows, as a shop would keep them.
    for (const auto &[abbreviation, code] : {std::pair{"Молоко", 401}, {"Сир", 406}, {"Хліб", 1905}}) {
        form2->qry_kf->insert();
        form2->qry_kf->setValue(QStringLiteral("kf"), code);
        form2->qry_kf->post();
        form2->qry_f->insert();
        form2->qry_f->setValue(QStringLiteral("type"), QString::fromUtf8(abbreviation));
        form2->qry_f->setValue(QStringLiteral("kf"), code);
        form2->qry_f->post();
    }
    form1.show();

    form1.checkRegisterClick();
    auto click = [&form1](const char *button) { form1.findChild<QPushButton *>(QString::fromUtf8(button))->click(); };
    click("Button5");
    click("считать");
    waitUntil([&] { return idle(form1.task); });
    // "Обновить" on the journal tab, as a user clicks it.
    form1.journalTab->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    const JournalJob *journalJob = form1.journalTab->findChild<JournalJob *>();
    waitUntil([&] { return !journalJob->isRunning(); });
    form1.salesTab->Button4Click();

    const QList<QPair<QWidget *, const char *>> tabs = {{form1.TabGoods, "goods.png"},
                                                         {form1.TabJournal, "journal.png"},
                                                         {form1.TabSales, "sales.png"},
                                                         {form1.TabRegisters, "registers.png"},
                                                         {form1.TabCodes, "codes.png"}};
    for (const auto &[page, file] : tabs) {
        form1.PageControl1->setCurrentWidget(page);
        QCoreApplication::processEvents();
        save(form1, out.filePath(QString::fromLatin1(file)));
    }

    form1.reportMenu->N24Click();
    waitUntil([&] { return idle(form1.task); });
    QCoreApplication::processEvents();
    save(*form1.Form3, out.filePath(QStringLiteral("report.png")));
    for (const RecordingPrompts::Prompt &prompt : prompts.messages())
        std::fprintf(stderr, "%s: %s\n", qPrintable(prompt.caption), qPrintable(prompt.text));
    return 0;
}

// Renders the README's screenshots: the main window, maximised, over the demo
// register after a register check, a goods read and a journal download, one
// picture per tab, the goods tab's comparison with the register, and the
// report window.
// Usage: orneta-screenshots OUTPUT_FOLDER
// (run from the program folder, with QT_QPA_PLATFORM=offscreen).
#include "app/main/ApplicationSetup.h"
#include "app/main/DemoRegister.h"
#include "app/main/MainWindow.h"
#include "app/main/StartUp.h"
#include "app/reports/ReportWindow.h"
#include "app/tabs/JournalTab.h"
#include "app/tabs/SalesTab.h"
#include "app/widgets/GoodsGridView.h"
#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "db/repositories/ReferenceRepository.h"
#include "goods/GoodsGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace
{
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
    // The window as a first start shows it, whatever the user's own settings
    // keep (its size, the columns' widths): settings of this run's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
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
    const CommandContext context{log, prompts};
    const StartInfo run = StartInfo::at(start.path(), start.filePath(QStringLiteral("bazes/bazess.accdb")));
    StartUp::run(context, run);
    MainWindow form1(context, run);
    form1.openDatabase(run.databaseFile);
    DemoRegister demo;
    if (!demo.start(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "%s\n", qPrintable(demo.errorString()));
        return 1;
    }
    // A few reference rows, as a shop would keep them.
    ReferenceRepository references(form1.database());
    for (const auto &[abbreviation, code] : {std::pair{"Молоко", "0401"}, {"Сир", "0406"}, {"Хліб", "1905"}}) {
        references.add(UktZedCodeRow{0, QString::fromLatin1(code)});
        references.add(AbbreviationRow{0, {}, QString::fromUtf8(abbreviation), QString::fromLatin1(code)});
    }
    demo.enterInto(form1.database());
    // Read again with the rows above, the demo register the active one.
    form1.openDatabase(run.databaseFile);
    form1.chooseRegister(QString::fromLatin1(DemoRegister::Serial));
    // As wide as the screen, as the window is mostly used.
    form1.showMaximized();

    // The commands run as a user clicks them, each once the one before has
    // ended: the check, the header, the goods read, the journal download and
    // the sales filter.
    auto click = [&form1](const QObject *owner, const QString &button) {
        owner->findChild<QPushButton *>(button)->click();
        waitUntil([&form1] { return !form1.commandsRunning(); });
    };
    click(&form1, QStringLiteral("подключить"));
    click(&form1, QStringLiteral("Button5"));
    click(&form1, QStringLiteral("считать"));
    click(form1.findChild<JournalTab *>(), QStringLiteral("Button2"));
    click(form1.findChild<SalesTab *>(), QStringLiteral("Button4"));

    auto *pages = form1.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    const QList<QPair<const char *, const char *>> tabs = {{"TabGoods", "goods.png"},
                                                           {"TabJournal", "journal.png"},
                                                           {"TabSales", "sales.png"},
                                                           {"TabRegisters", "registers.png"},
                                                           {"TabCodes", "codes.png"}};
    for (const auto &[page, file] : tabs) {
        pages->setCurrentWidget(pages->findChild<QWidget *>(QString::fromLatin1(page)));
        QCoreApplication::processEvents();
        save(form1, out.filePath(QString::fromLatin1(file)));
    }

    // "Сравнить с РРО" after two price edits and a new goods at the end.
    pages->setCurrentWidget(pages->findChild<QWidget *>(QStringLiteral("TabGoods")));
    GoodsGrid &goods = form1.findChild<GoodsGridView *>(QStringLiteral("StringGrid1"))->goods();
    goods.setCell(GoodsGrid::Price, 2, QStringLiteral("49,90"));
    goods.setCell(GoodsGrid::Price, 5, QStringLiteral("112,00"));
    const int end = goods.goodsEnd();
    goods.setRowTexts(end, {QString::number(goods.cell(GoodsGrid::Code, end - 1).toInt() + 1), QString(),
                            QStringLiteral("Торт «Київський»"), QStringLiteral("310,00"), QStringLiteral("1"),
                            QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")});
    click(pages->currentWidget(), QStringLiteral("compareWithRegister"));
    QCoreApplication::processEvents();
    save(form1, out.filePath(QStringLiteral("compare.png")));

    form1.findChild<QAction *>(QStringLiteral("N24"))->trigger();
    waitUntil([&] { return !form1.commandsRunning(); });
    save(*form1.findChild<ReportWindow *>(), out.filePath(QStringLiteral("report.png")));
    for (const RecordingPrompts::Prompt &prompt : prompts.messages())
        std::fprintf(stderr, "%s: %s\n", qPrintable(prompt.caption), qPrintable(prompt.text));
    return 0;
}

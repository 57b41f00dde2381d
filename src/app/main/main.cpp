#include "app/main/ApplicationSetup.h"
#include "app/main/DemoRegister.h"
#include "app/main/GuardedApplication.h"
#include "app/main/MainWindow.h"
#include "app/main/StartUp.h"
#include "app/widgets/WidgetPrompts.h"
#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "db/DatabaseFile.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {
// Qt aborts without a display; say what to do instead.
bool displayAvailable()
{
    auto set = [](const char *name) { const char *v = std::getenv(name); return v && *v; };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}
} // namespace

int main(int argc, char **argv)
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "No display found: the program needs a graphical desktop.\n"
                             "Start it from a desktop session, or under a virtual display: xvfb-run ./run\n");
        return 1;
    }
    GuardedApplication app(argc, argv);
    setUpApplication(app);

    WidgetPrompts prompts;
    app.setPrompts(&prompts);
    ActivityLog log;
    const CommandContext context{log, prompts};
    // The database in use lives beside the program, wherever the program was
    // started from; the archives and the report templates go under the start
    // folder. Resolved once, here.
    const StartInfo start = StartInfo::at(QDir::currentPath(), DatabaseFile::defaultPath());
    // --db or the ini setting may put the database on a server.
    std::optional<DatabaseLocation> database;
    QString wrongChoice;
    try {
        database = StartUp::chosenDatabase(start, StartUp::databaseOption(app.arguments()));
    } catch (const AppError &e) {
        wrongChoice = e.text();
    }
    const std::optional<DatabaseBackup::StartPlan> archive = StartUp::run(context, start, database);
    MainWindow form1(context, start);
    prompts.setParent(&form1);
    // Shown first: the tabs then read only what they show.
    form1.show();
    // --demo: a simulated register beside the program becomes the active
    // register, entered into the database at once.
    const bool demoAsked = app.arguments().contains(QStringLiteral("--demo"));
    if (!database)
        form1.databaseUnavailable(wrongChoice);
    else if (demoAsked)
        form1.openDatabase(*database);
    else
        form1.openDatabaseInBackground(*database);
    DemoRegister demo;
    if (demoAsked) {
        const QString failure = QStringLiteral("Демонстрационный РРО не запущен\n%1");
        try {
            if (demo.start(QCoreApplication::applicationDirPath())) {
                demo.enterInto(form1.database());
                form1.chooseRegister(QString::fromLatin1(DemoRegister::Serial));
            } else
                prompts.message(QStringLiteral("Ошибка"), failure.arg(demo.errorString()));
        } catch (const AppError &e) {
            prompts.message(QStringLiteral("Ошибка"), failure.arg(e.text()));
        }
    }
    // The archive is made from a snapshot while the window is in use.
    if (archive)
        form1.archiveAtStart(*archive);
    return app.exec();
}

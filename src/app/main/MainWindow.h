#pragma once

#include "core/CommandContext.h"
#include "core/StartInfo.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseLocation.h"
#include "register/RegisterPanel.h"
#include "register/RegisterTarget.h"

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class CodesTab;
class CommandBar;
class GoodsTab;
class JournalTab;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RegisterListModel;
class RegisterSelection;
class RegistersTab;
class SalesTab;
class Worker;

// The main window: the top panel, the tabs and the menus, and the commands of
// the shell and of the register. It holds the window's connection to the
// database, the register list and the active register (RegisterSelection),
// which every tab and command takes from it, and the worker that runs the
// register commands off its thread, one at a time, with "Стоп" beside the
// tabs. The activity log and the prompts are the caller's, and so is what the
// start resolved (`start`: main has run the start-up steps). Tests find its
// parts by their object names.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(CommandContext context, const StartInfo &start, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens the database (a file, or a server) and fills the tabs from it; the
    // first register of the list becomes the active one. A failure shows
    // "Ошибка Базы данных (MS Access)" titled "Тевалор" for a file, the
    // failure's own text ("Сервер базы данных недоступен: …" and the reason)
    // for a server; the tabs then stay empty and the commands that need the
    // database are disabled, the status bar saying why.
    bool openDatabase(const DatabaseLocation &location);
    // The same, but a server is first reached off the window's thread: a host
    // that does not answer holds a connection up to its time-out, and the
    // window stays in use meanwhile, its database commands disabled until the
    // server answers. A file opens at once.
    void openDatabaseInBackground(const DatabaseLocation &location);
    // No database could be chosen (`failure`, shown in a message box): the
    // window goes on without one, as after a failed openDatabase.
    void databaseUnavailable(const QString &failure);

    // Writes the start's archive off the window's thread, its progress in the
    // status bar; closing the window stops it, leaving no archive.
    void archiveAtStart(const DatabaseBackup::StartPlan &plan);

    // The window's connection to the database.
    Database &database() { return m_database; }
    // Reads the register list again and makes the register `zn` the active one.
    void chooseRegister(const QString &zn);

    // The register the commands talk to: the active register, unless a window
    // without a database (tests) is given another here.
    void setActiveRegisterSource(std::function<RegisterTarget()> activeRegister);
    // Whether work the window started still runs off its thread: a register
    // command, a journal download, a report preparation.
    bool commandsRunning() const;

    // How the window opens links, and starts a new instance; tests replace them.
    std::function<void(const QUrl &)> openExternal;
    std::function<bool(const QString &program, const QString &folder)> startInstance;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopPanel(QWidget *panel);
    void buildTabs();
    void buildMenus();
    // The tabs over the database and the register list, and what joins them
    // (MainWindowTabs.cpp).
    void fillTabs();
    void bindTopPanel();
    void bindReportMenu();
    // The commands that need the database: enabled, or disabled for the reason
    // `why` that the status bar shows.
    void enableDatabaseCommands(const QString &why = {});
    // Every view read again from the database, or emptied (a closed database).
    void reloadViews();
    void clearViews();
    // "Восстановить БД".
    void restoreClick();
    void restoreServer(const ServerUrl &server);
    void updateRestoreAction();
    // Closing over unsaved goods asks what becomes of them: false keeps the window.
    bool mayClose();
    // The window's size, place and grid columns in the user's settings.
    void restoreWindowSettings();
    void saveWindowSettings();
    // The register list's serial numbers in the lookup box, the active one chosen.
    void reloadLookup();

    CommandContext context() { return {m_log, m_prompts}; }
    // The register a command talks to.
    RegisterTarget activeRegister();
    // The top panel follows the register checks.
    void panelChecking();
    void panelStateRead(const RegisterState &state);
    void showPanel();
    CheckListener panelListener();
    // What waits while a register command or a journal download runs.
    void commandRunningChanged(bool running);
    void updateRegisterChoice();

    // Shell commands.
    void restartClick();
    void helpConnectClick();
    void helpErrorsClick();
    void aboutDeveloperClick();
    void aboutProgramClick();
    void videoLinkClick();

    // Register commands (MainWindowRegister.cpp). "Удалить все Коды" is the goods
    // tab's, the header's "Обновить" the registers tab's.
    void checkRegisterClick();
    void registerComputerClick();
    void cancelRegistrationClick();

    ActivityLog &m_log;
    UserPrompts &m_prompts;
    const StartInfo m_start;
    std::function<RegisterTarget()> m_activeRegister;
    RegisterPanel m_panel;
    Worker *m_commands;
    CommandBar *m_commandBar;
    bool m_downloadRunning = false;

    Database m_database;
    // Why the database's commands are disabled, while they are.
    QLabel *m_databaseStatus;
    // Whether the window's database is a file: a server's restore is the
    // command line's (it asks first, then replaces every table).
    bool m_fileDatabase = true;
    RegisterListModel *m_registers;
    RegisterSelection *m_selection;

    // Top panel.
    QLabel *Label1, *Label3, *LabelStat;
    QLineEdit *DBEdit1, *DBEdit2;
    QComboBox *DBLookupComboBox1;
    QPushButton *checkButton;

    // Tab pages, in the order of the tab set, and the tabs the window talks to.
    QTabWidget *PageControl1;
    QWidget *TabGoods, *TabJournal, *TabSales, *TabRegisters, *TabCodes;
    GoodsTab *goodsTab;
    RegistersTab *registersTab;
    CodesTab *codesTab;
    JournalTab *journalTab;
    SalesTab *salesTab;

    // "Восстановить БД", "Регистрация ПК в РРО", "Отмена Регистрации".
    QAction *N29, *N15, *N16;
    // The goods entries of the file and edit menus that change the grid.
    QList<QAction *> goodsGridEntries;
    // The menu "Отчёт", connected to the report menu's commands.
    QAction *N23, *N24, *N25, *N26, *g3, *N31, *G2;
};

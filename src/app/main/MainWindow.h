#pragma once

#include "core/BackgroundTask.h"
#include "core/Session.h"
#include "register/RegisterTarget.h"

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class DBEdit;
class DBLookupComboBox;
class GoodsTab;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class RegistersTab;
class TForm2;

// The main window: the top panel, the tabs and the menus, and the commands of
// the shell and of the register. The activity log and the state of the run are
// the caller's (main has run the start-up steps on them). Tests find its parts
// by their object names.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(CommandContext context, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Fills the tabs over the data module's data sets once it has opened the
    // database, and binds the top panel and the commands to them
    // (DataBinding.cpp).
    void bindDataModule(TForm2 &form2);

    // The register the commands talk to (ActiveRegister). Binding the data
    // module sets it; a window without one (tests) may be given it here.
    void setActiveRegisterSource(std::function<RegisterTarget()> activeRegister);

    // How the window opens links, and starts a new instance; tests replace them.
    std::function<void(const QUrl &)> openExternal;
    std::function<bool(const QString &program, const QString &folder)> startInstance;

    // The last background job of a goods read or a report command (exit
    // cancels it while it runs).
    std::shared_ptr<BackgroundTask> task;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopPanel(QWidget *panel);
    void buildTabs();
    void buildMenus();
    // Parts of bindDataModule.
    void bindTopPanel(TForm2 &form2);
    void bindRestore(TForm2 &form2);
    void bindGoodsTab(TForm2 &form2);

    CommandContext context() { return {m_log, m_prompts, session}; }
    // The active register; throws when there is none yet.
    RegisterTarget activeRegister() const;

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

    Session &session;
    ActivityLog &m_log;
    UserPrompts &m_prompts;
    std::function<RegisterTarget()> m_activeRegister;

    // Top panel.
    QLabel *Label1, *Label3, *LabelStat;
    DBEdit *DBEdit1, *DBEdit2;
    DBLookupComboBox *DBLookupComboBox1;
    QPushButton *checkButton;

    // Tab pages, in the order of the tab set, and the tabs the window talks to.
    QTabWidget *PageControl1;
    QWidget *TabGoods, *TabJournal, *TabSales, *TabRegisters, *TabCodes;
    // The hidden page of the Order 49 dates.
    QWidget *TabOrder49;
    GoodsTab *goodsTab;
    RegistersTab *registersTab = nullptr;

    // Menu entries whose commands the data module's binding connects: the
    // restore and the menu "Отчёт".
    QAction *N29;
    QAction *N23, *N24, *N25, *N26, *g3, *N31, *G2;
};

#pragma once

#include "core/ActivityLog.h"
#include "core/BackgroundTask.h"
#include "core/Session.h"
#include "register/RegisterTarget.h"

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class CodesTab;
class DBEdit;
class DBLookupComboBox;
class GoodsTab;
class JournalTab;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class RegistersTab;
class ReportMenu;
class SalesTab;
class TForm2;
class TForm3;
class UserPrompts;

// The main window: owns every command; the activity log and the state of the
// run are the caller's (main has run the start-up steps on them).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(CommandContext context, QWidget *parent = nullptr);
    ~TForm1() override;

    ActivityLog &activityLog;
    Session &session;
    CommandContext context() { return {activityLog, m_prompts, session}; }
    UserPrompts &prompts() { return m_prompts; }

    // The last background job of a goods read or a report command.
    std::shared_ptr<BackgroundTask> task;

    // How the window opens links, and starts a new instance;
    // tests replace them.
    std::function<void(const QUrl &)> openExternal;
    std::function<bool(const QString &program, const QString &folder)> startInstance;

    // Shell commands.
    void restartClick();
    void helpConnectClick();
    void helpErrorsClick();
    void aboutDeveloperClick();
    void aboutProgramClick();
    void Image1Click();

    // The register the commands talk to (ActiveRegister); the data module provides it.
    void setActiveRegisterSource(std::function<RegisterTarget()> activeRegister);

    // Register commands (TForm1Register.cpp). "Удалить все Коды" is the goods
    // tab's, the header's "Обновить" the registers tab's.
    void checkRegisterClick();
    void N15Click();
    void N16Click();

    // Top panel.
    QLabel *Label1, *Label3, *LabelStat;
    DBEdit *DBEdit1, *DBEdit2;
    DBLookupComboBox *DBLookupComboBox1;
    QPushButton *checkButton;
    QWidget *Image1;

    // Tab pages, in the order of the tab set.
    QTabWidget *PageControl1;
    GoodsTab *goodsTab;
    QWidget *TabGoods, *TabJournal, *TabSales, *TabOrder49, *TabRegisters, *TabCodes, *TabTypes;

    // The data module and the tabs over its data sets, once bound (bindDataModule).
    TForm2 *Form2 = nullptr;
    RegistersTab *registersTab = nullptr;
    CodesTab *codesTab = nullptr;
    JournalTab *journalTab = nullptr;
    SalesTab *salesTab = nullptr;
    // The report window, hidden until a report command shows it.
    TForm3 *Form3 = nullptr;
    ReportMenu *reportMenu = nullptr;

    // Menu entries whose commands live in the feature folders.
    QAction *X2, *C1, *X3, *C2, *N29;
    QAction *menuCopy, *menuPaste, *menuClearAll;
    QAction *N15, *N16;
    QAction *N23, *N24, *N25, *N26, *g3, *N31, *G2;
    QAction *menuExportPdf, *menuExportRtf, *menuExportXls;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopPanel(QWidget *panel);
    void buildTabs();
    void buildMenus();
    // The active register; throws when there is none yet.
    RegisterTarget activeRegister() const;

    std::function<RegisterTarget()> m_activeRegister;

    UserPrompts &m_prompts;
};

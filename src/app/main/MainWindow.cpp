/*
 * Builds the main window: a top panel for the active register, the tab set, the menus, and a
 * Worker that runs register commands. The goods tab asks for the register through
 * activeRegister(), which prefers the source set by setActiveRegisterSource and otherwise uses
 * RegisterSelection over the register list model. While the worker runs, commandRunningChanged
 * disables the register entries, the check button, database restore and the register choice; check
 * progress reaches the top panel through panelListener, which posts each update back to the
 * window's thread. Closing asks about unsaved goods, posts the register row, cancels the running
 * command and saves geometry and column widths.
 */
#include "app/main/MainWindow.h"

#include "app/main/RegisterSelection.h"
#include "app/main/StartupArchive.h"
#include "app/main/UserSettings.h"
#include "app/models/RegisterListModel.h"
#include "app/tabs/GoodsTab.h"
#include "app/tabs/RegistersTab.h"
#include "app/tabs/SalesTab.h"
#include "app/widgets/CommandBar.h"
#include "app/widgets/GridWidths.h"
#include "app/widgets/HelpWindow.h"
#include "core/AppError.h"
#include "core/UserPrompts.h"
#include "core/Worker.h"
#include "reports/ReportJob.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
const QString DeveloperPage = QStringLiteral("https://orneta.example/");
const QString VideoLink = QStringLiteral("https://orneta.example/video");
const QSize DesignedSize(1167, 671);

// A plain area that reports clicks.
class ClickArea : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void clicked();

protected:
    // The signal fires on the press of any mouse button, not on release.
    void mousePressEvent(QMouseEvent *) override { Q_EMIT clicked(); }
};
} // namespace

// m_selection is built over *m_registers, and m_registers over m_database; members are initialized
// in their declaration order, not in the order listed here, so that order has to keep these three
// after the members they read.
MainWindow::MainWindow(CommandContext context, const StartInfo &start, QWidget *parent)
    : QMainWindow(parent), m_log(context.log), m_prompts(context.prompts), m_start(start),
      m_commands(new Worker(context, this)), m_registers(new RegisterListModel(m_database, this)),
      m_selection(new RegisterSelection(*m_registers, this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("РРО «ОРНЕТА» v1.0 (2021) "));
    openExternal = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // The new instance gets this one's arguments: a restart in demo mode stays in demo mode.
    startInstance = [](const QString &program, const QString &folder) {
        // The new process is started detached in the given folder and outlives this one; the
        // returned flag decides in restartClick whether this instance quits.
        return QProcess::startDetached(program, QCoreApplication::arguments().mid(1), folder);
    };
    m_commands->setObjectName(QStringLiteral("RegisterCommands"));

    QFont font(QStringLiteral("Tahoma"));
    setFont(font);
    QPalette palette = this->palette();
    // The Window colour shows as the window's background only because auto-fill is turned on
    // below.
    palette.setColor(QPalette::Window, QColor(192, 220, 192));
    setPalette(palette);
    setAutoFillBackground(true);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("Panel2"));
    // The top panel keeps a fixed height of 57 pixels, so all spare height goes to PageControl1.
    panel->setFixedHeight(57);
    buildTopPanel(panel);
    layout->addWidget(panel);
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    setCentralWidget(central);
    // buildTabs has to come before the command bar and the goods tab, which are placed on
    // PageControl1 and on TabGoods that it creates.
    buildTabs();
    // A register command's wheel, progress and "Стоп", beside the tabs.
    m_commandBar = new CommandBar(PageControl1);
    m_commandBar->watch(m_commands);
    PageControl1->setCornerWidget(m_commandBar, Qt::TopRightCorner);
    // GoodsTab receives activeRegister as a callable rather than a value, so it can ask for the
    // register when it needs it, and it shares m_commands with the window.
    goodsTab = new GoodsTab(
        context, [this] { return activeRegister(); }, *m_commands, TabGoods);
    (new QVBoxLayout(TabGoods))->addWidget(goodsTab);
    TabGoods->layout()->setContentsMargins(0, 0, 0, 0);
    // buildMenus needs goodsTab to exist already, because its goods entries connect straight to
    // goodsTab's members.
    buildMenus();
    // The goods tab ends grid editing before the check runs.
    connect(checkButton, &QPushButton::clicked, goodsTab, &GoodsTab::endEditing);
    // Slots of one signal run in the order they were connected, which is what puts endEditing
    // ahead of the check.
    connect(checkButton, &QPushButton::clicked, this, &MainWindow::checkRegisterClick);
    fillTabs();
    // Leaving the register list posts the row being edited there.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() != TabRegisters)
            registersTab->postPendingRow();
    });
    // The designed size is the least; the grids take what the user gives more.
    setMinimumSize(DesignedSize);
    resize(DesignedSize);
    // Saved geometry is applied last, over the designed size; on a first run there is no saved
    // value and the window keeps DesignedSize.
    restoreWindowSettings();

    m_databaseStatus = new QLabel(statusBar());
    m_databaseStatus->setObjectName(QStringLiteral("DatabaseStatus"));
    // The database status label starts hidden and sits among the permanent widgets at the status
    // bar's right side.
    m_databaseStatus->hide();
    statusBar()->addPermanentWidget(m_databaseStatus);

    connect(m_commands, &Worker::runningChanged, this, &MainWindow::commandRunningChanged);
    connect(goodsTab, &GoodsTab::registerChecking, this, &MainWindow::panelChecking);
    connect(goodsTab, &GoodsTab::registerStateRead, this, &MainWindow::panelStateRead);
    // Only the entries collected in goodsGridEntries follow this: opening XLS or CSV, paste and
    // clear all. Copy and the two save entries were never added, so they stay enabled while the
    // grid is busy.
    connect(goodsTab, &GoodsTab::gridBusyChanged, this, [this](bool busy) {
        for (QAction *entry : goodsGridEntries)
            entry->setEnabled(!busy);
    });
}

MainWindow::~MainWindow()
{
    // A register command ends first; the tabs and their jobs work through the
    // window's connection: they go before it.
    delete m_commands;
    // Both are children of the window; a deleted child leaves its parent's child list, so the base
    // destructor does not delete them a second time.
    delete centralWidget();
}

void MainWindow::panelChecking()
{
    m_panel.checking();
    showPanel();
}

void MainWindow::panelStateRead(const RegisterState &state)
{
    m_panel.take(state);
    showPanel();
}

// showPanel copies the panel's model, serial and message into the top labels and hands the same
// panel to the goods tab, so both always show one state.
void MainWindow::showPanel()
{
    Label1->setText(m_panel.model);
    Label3->setText(m_panel.serial);
    LabelStat->setText(m_panel.message);
    goodsTab->setRegisterPanel(m_panel);
}

// Called on the worker: the panel changes on the window's thread.
CheckListener MainWindow::panelListener()
{
    // Both callbacks only post work; the panel is touched later, when the posted lambda runs on
    // the window's thread. The state is captured by value, so it outlives the worker's call.
    return {[this] { m_commands->post([this] { panelChecking(); }); },
            [this](const RegisterState &state) { m_commands->post([this, state] { panelStateRead(state); }); }};
}

// One register command at a time, on the register it started with; the
// database stays while it may write.
void MainWindow::commandRunningChanged(bool running)
{
    // Among the menu entries only N15 and N16 follow the worker directly; the restore entry is
    // recomputed by updateRestoreAction, which also looks at the database.
    for (QAction *entry : {N15, N16})
        entry->setEnabled(!running);
    updateRestoreAction();
    checkButton->setEnabled(!running);
    goodsTab->setCommandRunning(running);
    registersTab->setCommandRunning(running);
    updateRegisterChoice();
}

// A file is restored also when it does not open; a server only when it can be reached.
void MainWindow::updateRestoreAction()
{
    // Example: with a command running the entry is off whatever the database; with none running, a
    // file database keeps it on even when m_database is not open.
    N29->setEnabled(!m_commands->isRunning() && (m_fileDatabase || m_database.isOpen()));
}

bool MainWindow::commandsRunning() const
{
    // Report jobs are found as children of the window, so a job counts only while parented here; a
    // busy job, the worker or a running download each make the result true.
    const auto reports = findChildren<ReportJob *>();
    return m_commands->isRunning() || m_downloadRunning ||
           std::any_of(reports.begin(), reports.end(), [](const ReportJob *job) { return job->isBusy(); });
}

void MainWindow::updateRegisterChoice()
{
    // Unlike commandsRunning, busy report jobs do not lock the register choice; only a register
    // command or a download does.
    const bool free = !m_commands->isRunning() && !m_downloadRunning;
    DBLookupComboBox1->setEnabled(free);
    registersTab->setChoosingEnabled(free);
}

void MainWindow::buildTopPanel(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    // Each label is made on the panel and appended to the row at once, so the call order below is
    // the left-to-right order on screen.
    auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, panel);
        l->setObjectName(QString::fromLatin1(name));
        row->addWidget(l);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Марка"));
    Label1->setMinimumWidth(90);
    Label3 = label("Label3", QStringLiteral("PPO"));
    Label3->setMinimumWidth(100);
    label("lbl1", QStringLiteral("Оператор  1"));
    label("lbl2", QStringLiteral("Пароль"));
    // Both edits are read-only and disabled: the panel only shows the active register's password,
    // masked, and its address.
    DBEdit1 = new QLineEdit(panel);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setEchoMode(QLineEdit::Password);
    DBEdit1->setReadOnly(true);
    DBEdit1->setEnabled(false);
    DBEdit1->setFixedWidth(90);
    row->addWidget(DBEdit1);
    label("Label4", QStringLiteral("IP"));
    DBEdit2 = new QLineEdit(panel);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setReadOnly(true);
    DBEdit2->setEnabled(false);
    DBEdit2->setFixedWidth(130);
    row->addWidget(DBEdit2);
    checkButton = new QPushButton(QStringLiteral("проверить РРО"), panel);
    checkButton->setObjectName(QStringLiteral("подключить"));
    row->addWidget(checkButton);
    // Two short lines, so that the register's message beside it has room.
    label("Label5", QStringLiteral("номер активного РРО"))->setWordWrap(true);
    DBLookupComboBox1 = new QComboBox(panel);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(130);
    row->addWidget(DBLookupComboBox1);
    // LabelStat is the only widget with stretch 1, so it takes the row's spare width.
    LabelStat = label("LabelStat", QString());
    // A long message wraps within the panel instead of widening the fixed window.
    LabelStat->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelStat->setMinimumWidth(190);
    LabelStat->setWordWrap(true);
    row->addWidget(LabelStat, 1);
    auto *image = new ClickArea(panel);
    connect(image, &ClickArea::clicked, this, &MainWindow::videoLinkClick);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(60, 49);
    image->setCursor(Qt::PointingHandCursor);
    row->addWidget(image);
}

void MainWindow::buildTabs()
{
    // Hidden tabs still take an index, so the tab order stays fixed whether a page is shown or
    // not; setTabVisible hides only the tab button.
    auto page = [this](const char *name, const QString &caption, bool visible) {
        auto *w = new QWidget(PageControl1);
        w->setObjectName(QString::fromLatin1(name));
        const int index = PageControl1->addTab(w, caption);
        PageControl1->setTabVisible(index, visible);
        return w;
    };
    TabGoods = page("TabGoods", QStringLiteral("Кодировка РРО"), true);
    TabJournal = page("TabJournal", QStringLiteral("Чтение КЛЭФ"), true);
    TabSales = page("TabSales", QStringLiteral("Отчёт Продаж"), true);
    // Never shown: "Приказ 49" asks for its period when it is chosen.
    page("TabOrder49", QStringLiteral("Отчёт Приказ 49"), false);
    TabRegisters = page("TabRegisters", QStringLiteral("Регистрация PPO"), true);
    TabCodes = page("TabCodes", QStringLiteral("Код УКТ ВЭД"), true);
    page("TabTypes", QStringLiteral("Справочник"), false);
    // Index 0 is TabGoods, the first page added.
    PageControl1->setCurrentIndex(0);
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Entries of commands that are not built yet stay disabled.
    auto entry = [](QMenu *menu, const char *name, const QString &text, bool enabled = false) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromUtf8(name));
        a->setEnabled(enabled);
        return a;
    };
    // The goods grid's entries.
    auto goodsEntry = [&](QMenu *menu, const char *name, const QString &text, void (GoodsTab::*command)()) {
        QAction *action = entry(menu, name, text, true);
        connect(action, &QAction::triggered, goodsTab, command);
        return action;
    };
    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("menuFile"));
    QMenu *open = file->addMenu(QStringLiteral("Открыть кодировку"));
    open->setObjectName(QStringLiteral("menuOpenGoods"));
    goodsGridEntries << goodsEntry(open, "X2", QStringLiteral("XLS"), &GoodsTab::openWorkbook);
    goodsGridEntries << goodsEntry(open, "C1", QStringLiteral("CSV"), &GoodsTab::openCsv);
    QMenu *save = file->addMenu(QStringLiteral("Сохранить кодировку"));
    save->setObjectName(QStringLiteral("menuSaveGoods"));
    goodsEntry(save, "X3", QStringLiteral("XLS"), &GoodsTab::saveWorkbook);
    goodsEntry(save, "C2", QStringLiteral("CSV"), &GoodsTab::saveCsv);
    connect(entry(file, "menuRestart", QStringLiteral("Перезапустить"), true), &QAction::triggered, this,
            &MainWindow::restartClick);
    // N29 is kept in a member because updateRestoreAction turns it on and off as the worker and
    // the database change.
    N29 = entry(file, "N29", QStringLiteral("Восстановить БД"), true);
    connect(N29, &QAction::triggered, this, &MainWindow::restoreClick);
    // Exit goes through QWidget::close, so it passes closeEvent and the question about unsaved
    // goods.
    connect(entry(file, "menuExit", QStringLiteral("Выход"), true), &QAction::triggered, this, &QWidget::close);

    QMenu *edit = bar->addMenu(QStringLiteral("Правка"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    goodsEntry(edit, "menuCopy", QStringLiteral("Копировать"), &GoodsTab::copyCells);
    goodsGridEntries << goodsEntry(edit, "menuPaste", QStringLiteral("Вставить"), &GoodsTab::pasteRows);
    goodsGridEntries << goodsEntry(edit, "menuClearAll", QStringLiteral("Очистить всё"), &GoodsTab::clearAll);

    QMenu *settings = bar->addMenu(QStringLiteral("Настройка"));
    settings->setObjectName(QStringLiteral("menuSettings"));
    // N15 and N16 are kept for commandRunningChanged, which disables them while a register command
    // runs.
    N15 = entry(settings, "N15", QStringLiteral("Регистрация ПК в РРО"), true);
    connect(N15, &QAction::triggered, this, &MainWindow::registerComputerClick);
    N16 = entry(settings, "N16", QStringLiteral("Отмена Регистрации"), true);
    connect(N16, &QAction::triggered, this, &MainWindow::cancelRegistrationClick);

    QMenu *report = bar->addMenu(QStringLiteral("Отчёт"));
    report->setObjectName(QStringLiteral("menuReport"));
    QMenu *sales = report->addMenu(QStringLiteral("Продаж за период"));
    sales->setObjectName(QStringLiteral("menuSalesPeriod"));
    // The report entries are created disabled and are connected to nothing here.
    N23 = entry(sales, "N23", QStringLiteral("по фильтру полный"));
    N24 = entry(sales, "N24", QStringLiteral("по товарам полный"));
    N25 = entry(sales, "N25", QStringLiteral("по товарам короткий"));
    N26 = entry(sales, "N26", QStringLiteral("по товарам  за дату"));
    g3 = entry(sales, "g3", QStringLiteral("по чекам"));
    N31 = entry(sales, "N31", QStringLiteral("пользовательский"));
    QMenu *exportMenu = report->addMenu(QStringLiteral("Экспорт отчёта"));
    exportMenu->setObjectName(QStringLiteral("menuExport"));
    exportMenu->menuAction()->setVisible(false); // never shown: reports are saved from the report window
    entry(exportMenu, "menuExportPdf", QStringLiteral("PDF"));
    entry(exportMenu, "menuExportRtf", QStringLiteral("RTF"));
    entry(exportMenu, "menuExportXls", QStringLiteral("XLS"));
    G2 = entry(report, "G2", QStringLiteral("Приказ 49"));

    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("menuHelp"));
    connect(entry(help, "menuHelpConnect", QStringLiteral("Подключение"), true), &QAction::triggered, this,
            &MainWindow::helpConnectClick);
    connect(entry(help, "menuHelpErrors", QStringLiteral("Ошибки РРО"), true), &QAction::triggered, this,
            &MainWindow::helpErrorsClick);
    connect(entry(help, "menuAboutDeveloper", QStringLiteral("О разработчике"), true), &QAction::triggered, this,
            &MainWindow::aboutDeveloperClick);
    connect(entry(help, "menuAboutProgram", QStringLiteral("О программе"), true), &QAction::triggered, this,
            &MainWindow::aboutProgramClick);
}

void MainWindow::setActiveRegisterSource(std::function<RegisterTarget()> activeRegister)
{
    // Once set, this source replaces RegisterSelection in activeRegister(); an empty function
    // brings the selection back.
    m_activeRegister = std::move(activeRegister);
}

RegisterTarget MainWindow::activeRegister()
{
    // Each exchange opens the sales lines again when a failed "Применить" left
    // them closed, so the sales grid does not stay empty.
    salesTab->reopenIfClosed();
    return m_activeRegister ? m_activeRegister() : m_selection->target();
}

void MainWindow::archiveAtStart(const DatabaseBackup::StartPlan &plan)
{
    // Each call makes its own archive and status label; progress text goes to the label, and both
    // are removed with deleteLater once finished fires.
    auto *archive = new StartupArchive(context(), this);
    archive->setObjectName(QStringLiteral("StartupArchive"));
    auto *status = new QLabel(statusBar());
    status->setObjectName(QStringLiteral("ArchiveStatus"));
    statusBar()->addWidget(status);
    connect(archive, &StartupArchive::progressChanged, status, &QLabel::setText);
    connect(archive, &StartupArchive::finished, this, [archive, status] {
        status->deleteLater();
        archive->deleteLater();
    });
    // start runs only after the connections exist, so neither progress nor the end can be missed.
    archive->start(plan);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // mayClose may start an asynchronous write and refuse for now; the close then comes back from
    // the write's callback and passes through here a second time.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    registersTab->postPendingRow();
    // A register command still running is stopped; the window waits for its end.
    m_commands->cancel();
    // Settings are saved only for a close that is accepted.
    saveWindowSettings();
    event->accept();
}

// Unsaved goods are written, left or kept with the window open. The window
// closes after a write only once every goods went to the register.
bool MainWindow::mayClose()
{
    // With no unsaved edits the window closes without asking.
    if (!goodsTab->hasUnsavedEdits())
        return true;
    // The values follow the order of the three buttons given to choose: 0 saves, 1 discards, and
    // any other index counts as Cancel.
    enum Answer { Save, Discard, Cancel };
    switch (m_prompts.choose(QStringLiteral("Подтверждение"), QStringLiteral("Сохранить изменения таблицы кодов?"),
                             {QStringLiteral("Сохранить"), QStringLiteral("Не сохранять"), QStringLiteral("Отмена")})) {
    case Save:
        // close() from the callback runs closeEvent and mayClose again; a write that reports
        // complete as false leaves the window open.
        goodsTab->writeGoods([this](bool complete) {
            if (complete)
                close();
        });
        return false;
    case Discard:
        return true;
    default:
        return false;
    }
}

// Where and how large the window was, and the widths the user gave the grids'
// columns, from the user's settings.
void MainWindow::restoreWindowSettings()
{
    const auto settings = UserSettings::open();
    // A missing geometry value gives an empty byte array, which leaves the window at its designed
    // size.
    restoreGeometry(settings->value(QStringLiteral("window/geometry")).toByteArray());
    GridWidths::restore(this, *settings);
}

void MainWindow::saveWindowSettings()
{
    // Called on an accepted close and just before a restart quits.
    const auto settings = UserSettings::open();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    GridWidths::save(this, *settings);
}

void MainWindow::restartClick()
{
    // The start folder becomes the current folder first, so the new instance and the help files
    // both work relative to it; a failed change throws AppError and nothing is started.
    if (!QDir::setCurrent(m_start.startFolder))
        throw AppError(QStringLiteral("Не удалось перейти в папку %1").arg(m_start.startFolder));
    // When the new instance fails to start, this one stays open and nothing is saved.
    if (startInstance(QCoreApplication::applicationFilePath(), m_start.startFolder)) {
        saveWindowSettings();
        QCoreApplication::quit();
    }
}

// Help files are read from the current folder at the moment of the click.
void MainWindow::helpConnectClick()
{
    HelpWindow::showFile(this, m_prompts, QDir::current().absoluteFilePath(QStringLiteral("Help.mht")),
                         QStringLiteral("Подключение"));
}
void MainWindow::helpErrorsClick()
{
    HelpWindow::showFile(this, m_prompts, QDir::current().absoluteFilePath(QStringLiteral("Error.mht")),
                         QStringLiteral("Ошибки РРО"));
}
void MainWindow::aboutDeveloperClick()
{
    // Links go through openExternal, whose default hands the URL to QDesktopServices.
    openExternal(QUrl(DeveloperPage));
}
void MainWindow::videoLinkClick()
{
    openExternal(QUrl(VideoLink));
}

void MainWindow::aboutProgramClick()
{
    // Shown through m_prompts rather than a QMessageBox, so it follows whatever prompts the
    // context supplied.
    m_prompts.message(QStringLiteral("\"Орнета\""),
                      QStringLiteral("Разработчик: команда «Орнета»\n\nE-mail: support@orneta.example"));
}

#include "MainWindow.moc"

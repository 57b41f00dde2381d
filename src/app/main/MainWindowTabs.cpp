// The tabs over the window's database and register list, the top panel that
// shows and chooses the active register, the report menu and the restore.
#include "app/main/MainWindow.h"

#include "app/main/RegisterSelection.h"
#include "app/models/RegisterListModel.h"
#include "app/reports/ReportMenu.h"
#include "app/reports/ReportWindow.h"
#include "app/tabs/CodesTab.h"
#include "app/tabs/GoodsTab.h"
#include "app/tabs/JournalTab.h"
#include "app/tabs/RegistersTab.h"
#include "app/tabs/SalesTab.h"
#include "app/widgets/RecordFieldLink.h"
#include "core/AppError.h"
#include "core/UserPrompts.h"
#include "db/RestoreCommand.h"
#include "db/ServerConnection.h"
#include "reports/ReportSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace
{
// A tab page gets its content as the page's only widget.
template <typename Tab> Tab *fillPage(QWidget *page, Tab *tab)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
    return tab;
}
} // namespace

void MainWindow::fillTabs()
{
    CommandContext context = this->context();
    registersTab = fillPage(TabRegisters,
                            new RegistersTab(
                                context, *m_registers, [this] { return activeRegister(); }, *m_commands, TabRegisters));
    codesTab = fillPage(TabCodes, new CodesTab(context, m_database, TabCodes));
    journalTab = fillPage(TabJournal, new JournalTab(context, m_database, *m_selection, TabJournal));
    salesTab = fillPage(TabSales, new SalesTab(m_database, m_log, m_start.started.date(), TabSales));

    // "УКТ ЗЕТ" reads the abbreviation table, the in-cell selector offers the
    // codes of tb_kf and the box at the right shows the active register's header.
    goodsTab->showData(m_database, *m_registers);
    connect(codesTab, &CodesTab::uktZedCodesChanged, goodsTab, &GoodsTab::setUktZedCodes);
    // The sales lines follow the active register; a journal deletion takes its lines away.
    connect(m_selection, &RegisterSelection::activeChanged, salesTab, &SalesTab::showRegister);
    // The codes tab lists the active register's sold goods without a type,
    // read again whenever the tab is shown (a download may have brought more).
    connect(m_selection, &RegisterSelection::activeChanged, codesTab, &CodesTab::showRegister);
    connect(PageControl1, &QTabWidget::currentChanged, codesTab, [this] {
        if (PageControl1->currentWidget() == TabCodes && m_database.isOpen())
            codesTab->showRegister(m_selection->activeZn());
    });
    connect(journalTab, &JournalTab::journalDeleted, salesTab, &SalesTab::reload);
    // The download keeps to the register it started with: no other is chosen
    // meanwhile. Its checks show in the top panel.
    connect(journalTab, &JournalTab::downloadRunningChanged, this, [this](bool running) {
        m_downloadRunning = running;
        updateRegisterChoice();
    });
    connect(journalTab, &JournalTab::registerChecking, this, &MainWindow::panelChecking);
    // The top panel shows what a check read of the active register only.
    connect(m_selection, &RegisterSelection::activeChanged, this, [this] {
        m_panel.registerChanged();
        showPanel();
    });
    connect(journalTab, &JournalTab::registerStateRead, this, &MainWindow::panelStateRead);
    bindTopPanel();
    bindReportMenu();
}

// The password and IP boxes show the active register; the lookup box chooses it.
void MainWindow::bindTopPanel()
{
    for (const auto &[box, field] : {std::pair{DBEdit1, "pass"}, std::pair{DBEdit2, "ip"}}) {
        QLineEdit *edit = box;
        auto *link = new RecordFieldLink([edit](const QString &text) { edit->setText(text); }, edit);
        link->setField(m_registers, QString::fromLatin1(field));
    }
    connect(m_selection, &RegisterSelection::valuesChanged, this, &MainWindow::reloadLookup);
    connect(m_registers, &QAbstractItemModel::modelReset, this, &MainWindow::reloadLookup);
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this](int index) {
        m_selection->choose(DBLookupComboBox1->itemText(index));
        // Another register's journal is read from its first Z report on.
        journalTab->restartFromFirstZReport();
    });
}

// The list holds the serial numbers of the stored registers, in the list's order.
void MainWindow::reloadLookup()
{
    QStringList serials;
    for (const RegisterTarget &listed : m_selection->listed())
        serials.append(listed.zn);
    const QSignalBlocker blocker(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    DBLookupComboBox1->addItems(serials);
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(m_selection->activeZn(), Qt::MatchExactly));
}

void MainWindow::bindReportMenu()
{
    // The report window, hidden until a report command shows it.
    auto *form3 = new ReportWindow(m_prompts, m_start.startFolder, this);
    // The settings beside the program's database file, also when the database
    // is on a server or not open yet.
    form3->report.setPageLimit(ReportSettings::pageLimit(m_start.databaseFile));
    auto *reports = new ReportMenu(context(), m_database, *form3, *salesTab, *journalTab, this, m_start.started.date(),
                                   m_start.templateFolder, this);
    const QList<std::pair<QAction *, void (ReportMenu::*)()>> commands{{N23, &ReportMenu::salesFull},
                                                                       {N24, &ReportMenu::salesByGoods},
                                                                       {N25, &ReportMenu::salesByGoodsShort},
                                                                       {N26, &ReportMenu::salesByGoodsForDate},
                                                                       {g3, &ReportMenu::receipts},
                                                                       {N31, &ReportMenu::userTemplate},
                                                                       {G2, &ReportMenu::order49}};
    for (const auto &[action, handler] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, reports, handler);
    }
}

bool MainWindow::openDatabase(const DatabaseLocation &location)
{
    m_fileDatabase = !location.server;
    try {
        location.open(m_database, &m_log);
        enableDatabaseCommands();
        reloadViews();
        return true;
    } catch (const AppError &e) {
        if (location.server) {
            // Its text says what and why, and never holds the password.
            databaseUnavailable(e.text());
        } else {
            m_prompts.message(QStringLiteral("Тевалор"), QStringLiteral("Ошибка Базы данных (MS Access)"));
            enableDatabaseCommands(QStringLiteral("Ошибка Базы данных (MS Access)"));
        }
        return false;
    }
}

void MainWindow::openDatabaseInBackground(const DatabaseLocation &location)
{
    if (!location.server) {
        openDatabase(location);
        return;
    }
    m_fileDatabase = false;
    enableDatabaseCommands(QStringLiteral("подключение к серверу %1…").arg(location.server->shown()));
    auto *reached = new QFutureWatcher<QString>(this);
    connect(reached, &QFutureWatcher<QString>::finished, this, [this, reached, location] {
        const QString failure = reached->result();
        reached->deleteLater();
        if (failure.isEmpty())
            openDatabase(location);
        else
            databaseUnavailable(failure);
    });
    reached->setFuture(QtConcurrent::run([url = *location.server] {
        try {
            ServerConnection probe(url);
            return QString();
        } catch (const AppError &e) {
            return e.text();
        }
    }));
}

void MainWindow::databaseUnavailable(const QString &failure)
{
    m_fileDatabase = false;
    m_prompts.message(QStringLiteral("Ошибка"), failure);
    enableDatabaseCommands(failure.section(u'\n', 0, 0));
}

// Without a database the tabs over it, the reports and the goods write (whose
// history it keeps) cannot work; the goods grid, its files and the register
// commands that store nothing can.
void MainWindow::enableDatabaseCommands(const QString &why)
{
    const bool enabled = why.isEmpty();
    for (QWidget *tab : std::initializer_list<QWidget *>{registersTab, codesTab, journalTab, salesTab})
        tab->setEnabled(enabled);
    for (QAction *report : {N23, N24, N25, N26, g3, N31, G2})
        report->setEnabled(enabled);
    goodsTab->setDatabaseAvailable(enabled);
    updateRestoreAction();
    m_databaseStatus->setText(enabled ? QString() : QStringLiteral("Команды базы данных выключены: ") + why);
    m_databaseStatus->setVisible(!enabled);
}

void MainWindow::chooseRegister(const QString &zn)
{
    m_selection->reload();
    m_selection->choose(zn);
}

void MainWindow::reloadViews()
{
    // The first register of the list becomes the active one; the journal and
    // the sales lines follow it, or are read here when it stays the same.
    const QString before = m_selection->activeZn();
    m_registers->reload();
    codesTab->reload();
    if (m_selection->activeZn() == before) {
        journalTab->reload();
        salesTab->showRegister(before);
    }
}

// On the command worker: the window stays usable, the command bar shows how far
// the copy is, and "Стоп" before the end leaves the server as it was. Other
// workstations read the old rows until the new ones are committed.
void MainWindow::restoreServer(const ServerUrl &server)
{
    if (!m_prompts.confirm(QStringLiteral("Подтверждение"),
                           QStringLiteral("Заменить все данные программы на сервере %1 данными архива? Все данные, "
                                          "внесённые после создания архива (и с других рабочих мест), будут потеряны.")
                               .arg(server.shown())))
        return;
    const QString archive = RestoreCommand::chooseArchive(m_prompts, m_start.startFolder);
    if (archive.isEmpty())
        return;
    const QString settingsFile = m_start.databaseFile;
    m_commands->start([this, archive, server, settingsFile](CommandContext &context) {
        RestoreCommand::restoreServer(context, archive, server, settingsFile,
                                      [this](const QString &text) { m_commands->showProgress(text); });
        m_commands->post([this] {
            reloadViews();
            m_prompts.message(QStringLiteral("Успешно"), QStringLiteral("База данных восстановлена"));
        });
    });
}

void MainWindow::clearViews()
{
    m_registers->clear();
    codesTab->clear();
    journalTab->clear();
    salesTab->clear();
}

void MainWindow::restoreClick()
{
    if (const std::optional<ServerUrl> server = m_database.location().server) {
        restoreServer(*server);
        return;
    }
    if (!m_prompts.confirm(QStringLiteral("Подтверждение"),
                           QStringLiteral("Заменить базу данных копией из архива? Все данные, внесённые "
                                          "после создания архива, будут потеряны.")))
        return;
    // The restored file replaces the database in use, the one the next start opens.
    const QString inUse = m_database.isOpen() ? m_database.path() : m_start.databaseFile;
    const bool wasOpen = m_database.isOpen();
    clearViews();
    m_database.close();
    CommandContext context = this->context();
    switch (RestoreCommand::restoreDatabase(context, m_start.startFolder, inUse)) {
    case RestoreCommand::Outcome::Cancelled:
    case RestoreCommand::Outcome::Refused:
        // The program runs on with the database it had.
        if (wasOpen)
            openDatabase(inUse);
        return;
    case RestoreCommand::Outcome::Restored:
        restartClick();
        return;
    }
}

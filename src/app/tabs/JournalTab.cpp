/*
 * Shows the stored journal in three chained grids: Z reports of the active register, documents of
 * the current Z report or of a period, and lines of the current document or of all registers. Each
 * show* step reloads its model, picks the current row, then reloads the grid below it. With
 * SameRows each grid keeps its row by key, and with FirstRows it starts at the top. JournalJob
 * downloads the journal, and its signals drive these reloads and the progress bar. Its runs,
 * JournalSaveAs and UpdateAllDialog are the long operations that enableCommands checks against
 * each other.
 */
#include "app/tabs/JournalTab.h"

#include "app/main/RegisterSelection.h"
#include "app/models/JournalModels.h"
#include "app/tabs/JournalSaveAs.h"
#include "app/tabs/UpdateAllDialog.h"
#include "app/widgets/ReadableColumns.h"
#include "app/widgets/RecordNavigator.h"
#include "core/UserPrompts.h"
#include "db/Database.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/JournalRepository.h"
#include "register/RegisterTarget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// A read-only grid over one of the journal's models.
QTableView *journalGrid(const char *name, QueryTableModel *model, const QString &titleStyle, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { %1 }").arg(titleStyle));
    // Widths come from the model's own column definitions.
    for (int i = 0; i < model->columnCount(); ++i)
        view->setColumnWidth(i, model->column(i).width);
    return view;
}

} // namespace

JournalTab::JournalTab(CommandContext context, Database &database, RegisterSelection &registers, QWidget *parent)
    : QWidget(parent), m_context(context), m_database(database), m_registers(registers),
      job(new JournalJob(context, database, this)), m_zReports(new ZReportsModel(database, this)),
      m_documents(new DocumentsModel(database, this)), m_lines(new DocumentLinesModel(database, this))
{
    setObjectName(QStringLiteral("JournalTab"));
    job->setObjectName(QStringLiteral("JournalJob"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildGrids();
    layout->addWidget(Splitter1, 1);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFixedHeight(41);
    buildBottomPanel(panel);
    layout->addWidget(panel);

    // Parented to the document grid and shown by eventFilter on a right-button release in its
    // viewport.
    PopupMenu4 = new QMenu(dbgrd1);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    N30 = PopupMenu4->addAction(QStringLiteral("Удалить"));
    N30->setObjectName(QStringLiteral("N30"));
    connect(N30, &QAction::triggered, this, &JournalTab::deleteDocumentClick);
    saveAs = new JournalSaveAs(this, context, registers, database);
    updateAll = new UpdateAllDialog(context, this);
    connect(updateAll, &UpdateAllDialog::finished, this, &JournalTab::updateAllFinished);
    PopupMenu4->addAction(saveAs->action());
    // The other two grids offer only the save action, through their context menu.
    for (QTableView *grid : {DBGrid1, dbgrd2}) {
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addAction(saveAs->action());
    }

    // The grids follow the active register and each other.
    connect(&registers, &RegisterSelection::activeChanged, this, [this] { showZReports(FirstRows); });
    // makeCurrent sets m_moving around its own row changes. Without the guard, each programmatic
    // move would reload the grids below with FirstRows and lose the rows that SameRows kept.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_moving)
            showDocuments(FirstRows);
    });
    connect(dbgrd1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_moving)
            showLines(FirstRows);
    });

    connect(job, &JournalJob::updateCaptionChanged, Button2, &QPushButton::setText);
    connect(job, &JournalJob::checkStarted, this, &JournalTab::registerChecking);
    connect(job, &JournalJob::stateRead, this, &JournalTab::registerStateRead);
    // The grids follow what the job stores; the register list may have changed meanwhile.
    connect(job, &JournalJob::registerChecked, &registers, &RegisterSelection::reload);
    connect(job, &JournalJob::downloadStarted, this, &JournalTab::showDocumentsOfZReport);
    connect(job, &JournalJob::zReportsStored, this, [this] { showZReports(SameRows); });
    connect(job, &JournalJob::documentsStored, this, [this] { showDocuments(SameRows); });
    connect(job, &JournalJob::downloadCompleted, this, [this] {
        // On the newest Z report.
        makeCurrent(DBGrid1, int(m_zReports->totalRows()) - 1);
        showDocuments(FirstRows);
    });
    connect(job, &JournalJob::runningChanged, this, [this](bool running) {
        enableCommands();
        Q_EMIT downloadRunningChanged(running);
        JournalProgress->setVisible(running);
        if (running) {
            JournalProgress->setRange(0, 0); // busy until the number of Z reports is known
            JournalProgress->setFormat(QString());
        }
    });
    connect(saveAs, &JournalSaveAs::runningChanged, this, &JournalTab::enableCommands);
    // The bar takes int, so the counts are clamped to INT_MAX.
    connect(job, &JournalJob::progressChanged, JournalProgress, [this](qint64 n, qint64 m, qint64 documents) {
        JournalProgress->setRange(0, int(std::min<qint64>(m, INT_MAX)));
        JournalProgress->setValue(int(std::min<qint64>(n, INT_MAX)));
        JournalProgress->setFormat(JournalJob::progressText(n, m, documents));
    });
    for (QWidget *w : {static_cast<QWidget *>(DBGrid1), static_cast<QWidget *>(dbgrd1), static_cast<QWidget *>(dbgrd2),
                       static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Label10)})
        w->installEventFilter(this);
    // Mouse events of a table arrive at its viewport, not at the view.
    dbgrd1->viewport()->installEventFilter(this);
    // With a closed database the grids stay empty until reload is called.
    if (database.isOpen())
        reload();
}

void JournalTab::reload()
{
    showZReports(FirstRows);
}

void JournalTab::clear()
{
    // Empties all three models.
    for (QueryTableModel *model :
         {static_cast<QueryTableModel *>(m_zReports), static_cast<QueryTableModel *>(m_documents),
          static_cast<QueryTableModel *>(m_lines)})
        model->clear();
}

void JournalTab::buildGrids()
{
    const QString blueBold = QStringLiteral("color: blue; font-weight: bold;");
    const QString bold = QStringLiteral("font-weight: bold;");
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    DBGrid1 = journalGrid("DBGrid1", m_zReports, blueBold, Splitter1);
    Splitter2 = new QSplitter(Qt::Horizontal, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    dbgrd1 = journalGrid("dbgrd1", m_documents, bold, Splitter2);
    dbgrd2 = journalGrid("dbgrd2", m_lines, bold, Splitter2);
    // Titles and values readable; the goods name takes the spare width.
    ReadableColumns::apply(DBGrid1);
    ReadableColumns::apply(dbgrd1);
    ReadableColumns::apply(dbgrd2, DocumentLinesModel::Name);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({430, 730}); // the documents' number, time and type in view
    Splitter1->setStretchFactor(1, 1);
}

void JournalTab::buildBottomPanel(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    Label10 = new QLabel(QStringLiteral("С отчёта №"), panel);
    Label10->setObjectName(QStringLiteral("Label10"));
    row->addWidget(Label10);
    Edit1 = new QLineEdit(QStringLiteral("1"), panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(60);
    row->addWidget(Edit1);
    // Every change, including the clearing done by a click, goes straight to the job's starting
    // number.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &text) { job->startingNumber = text; });
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    Button2 = button("Button2", QStringLiteral("Обновить"));
    // Wide enough for the reader's caption, so that "Стоп" stays where it is.
    Button2->setFixedWidth(Button2->fontMetrics().horizontalAdvance(QStringLiteral("чтение Z- 0000000")) + 24);
    UpdateAll = button("UpdateAll", QStringLiteral("Обновить все"));
    Button8 = button("Button8", QStringLiteral("Стоп"));
    JournalProgress = new QProgressBar(panel);
    JournalProgress->setObjectName(QStringLiteral("JournalProgress"));
    JournalProgress->setTextVisible(true);
    JournalProgress->setMinimumWidth(320);
    JournalProgress->setVisible(false);
    row->addWidget(JournalProgress);
    Button1 = button("Button1", QStringLiteral("Эл журнал"));
    Button1->setVisible(false); // the reader runs only as part of the download
    Memo1 = new QTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVisible(false);
    row->addStretch(1);
    btn1 = button("btn1", QStringLiteral("Удалить Данные"));
    connect(Button2, &QPushButton::clicked, this, &JournalTab::updateClick);
    connect(Button8, &QPushButton::clicked, this, &JournalTab::stopClick);
    connect(UpdateAll, &QPushButton::clicked, this, &JournalTab::updateAllClick);
    connect(btn1, &QPushButton::clicked, this, &JournalTab::deleteJournalClick);
}

// One job at a time, nothing deleted under it, and nothing written while a save reads.
void JournalTab::enableCommands()
{
    const bool idle = !job->isRunning() && !saveAs->isRunning() && !updateAll->isRunning();
    Button2->setEnabled(idle);
    UpdateAll->setEnabled(idle);
    btn1->setEnabled(idle);
    N30->setEnabled(idle);
    saveAs->action()->setEnabled(idle);
}

// Whatever is chosen in the register box once it runs, the job keeps to this register.
void JournalTab::updateClick()
{
    job->readNewZReports(m_registers.target());
}
// "Стоп" stops the one download and every download of "Обновить все".
void JournalTab::stopClick()
{
    job->requestStop();
    if (updateAll->isRunning())
        updateAll->stop();
}

void JournalTab::updateAllClick()
{
    // Only one long operation at a time, and only when some register is listed.
    if (job->isRunning() || updateAll->isRunning() || saveAs->isRunning())
        return;
    const QList<RegisterTarget> registers = m_registers.listed();
    if (registers.isEmpty())
        return;
    updateAll->show();
    updateAll->start(m_database.location(), registers, UpdateAllDialog::Jobs);
    // The update now runs, so the commands are disabled at once.
    enableCommands();
}

void JournalTab::updateAllFinished(int failed, int total, const QString &failures, bool stopped)
{
    enableCommands();
    // What the others stored shows in the grids.
    showZReports(SameRows);
    // Any failure is reported with its count and list; otherwise the message says whether the run
    // was stopped or completed.
    if (failed > 0)
        m_context.prompts.message(
            QStringLiteral("Ошибка"),
            QStringLiteral("Не выполнено на %1 РРО из %2\n%3").arg(failed).arg(total).arg(failures));
    else
        m_context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"),
                                  stopped ? QStringLiteral("остановлено") : QStringLiteral("завершено"));
}

void JournalTab::deleteJournalClick()
{
    const QString zn = m_registers.activeZn();
    if (job->isRunning() ||
        !m_context.prompts.confirm(QStringLiteral("Подтверждение"),
                                   QStringLiteral("Удалить из базы все Z-отчёты, чеки и товары РРО %1?").arg(zn)))
        return;
    // The register's own zn, not a Z report's: an empty Z report must not stop the deletion.
    JournalRepository(m_database).deleteRegisterJournal(zn);
    // The grids show the register's journal again, whatever a report left in them.
    m_period.reset();
    m_allLines = false;
    showZReports(FirstRows);
    // Emitted after the grids have been reloaded.
    Q_EMIT journalDeleted();
}

// "Удалить": every document of the register with the current document's number,
// and their goods lines. The grids then start again from the first Z report.
void JournalTab::deleteDocumentClick()
{
    const int row = currentRow(dbgrd1);
    // Nothing happens without a current document, while the job runs, or when the user declines.
    if (job->isRunning() || row < 0 || !RecordNavigator::confirmDelete(m_context.prompts))
        return;
    const qint64 number = m_documents->value(row, QStringLiteral("di_chek")).toLongLong();
    JournalRepository(m_database).deleteDocument(m_registers.activeZn(), number);
    showZReports(FirstRows);
}

// Through Edit1's textChanged, this also sets the job's starting number to "1".
void JournalTab::restartFromFirstZReport() { Edit1->setText(QStringLiteral("1")); }

QString JournalTab::registerZn() const
{
    return m_registers.activeZn();
}

RowQuery JournalTab::shownDocuments() const
{
    // Documents belong to the current Z report's register: none without one.
    const int z = currentRow(DBGrid1);
    // Without a current Z report the zn is empty; a period is still applied, with that empty zn.
    const QString zn = z >= 0 ? m_zReports->value(z, QStringLiteral("zn")).toString() : QString();
    if (m_period)
        return JournalQueries::documentsInPeriod(zn, m_period->first, m_period->second);
    return z >= 0 ? JournalQueries::documents(zn, m_zReports->value(z, QStringLiteral("z")).toLongLong())
                  : JournalQueries::noDocuments();
}

void JournalTab::showDocumentsOfPeriod(const QDateTime &from, const QDateTime &to)
{
    m_period = std::make_pair(from, to);
    showDocuments(FirstRows);
}

void JournalTab::showDocumentsOfZReport()
{
    m_period.reset();
    showDocuments(FirstRows);
}

void JournalTab::showLinesOfAllRegisters()
{
    m_allLines = true;
    showLines(FirstRows);
}

int JournalTab::currentRow(const QTableView *grid)
{
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void JournalTab::makeCurrent(QTableView *grid, int row)
{
    auto *model = static_cast<QueryTableModel *>(grid->model());
    // Rows out of range, including −1 and any row of an empty model, are ignored.
    if (row < 0 || row >= model->totalRows())
        return;
    // Loads rows up to `row` first, so that the index exists in the model.
    model->fetchUpTo(row);
    m_moving = true;
    // The current column is kept; with no current index it falls back to column 0.
    grid->setCurrentIndex(model->index(row, std::max(0, grid->currentIndex().column())));
    m_moving = false;
}

void JournalTab::showZReports(Keep keep)
{
    // FirstRows uses key 0. When the key is no longer found, the first row is taken.
    const qint64 key = keep == SameRows ? m_zReports->keyAt(currentRow(DBGrid1)) : 0;
    m_zReports->setQuery(JournalQueries::zReports(m_registers.activeZn()));
    const int row = m_zReports->rowOfKey(key);
    makeCurrent(DBGrid1, row >= 0 ? row : 0);
    showDocuments(keep);
}

void JournalTab::showDocuments(Keep keep)
{
    const qint64 key = keep == SameRows ? m_documents->keyAt(currentRow(dbgrd1)) : 0;
    m_documents->setQuery(shownDocuments());
    const int row = m_documents->rowOfKey(key);
    makeCurrent(dbgrd1, row >= 0 ? row : 0);
    showLines(keep);
}

void JournalTab::showLines(Keep keep)
{
    const qint64 key = keep == SameRows ? m_lines->keyAt(currentRow(dbgrd2)) : 0;
    const int document = currentRow(dbgrd1);
    // Once showLinesOfAllRegisters has set m_allLines, every reload shows all lines, until
    // deleteJournalClick resets it.
    if (m_allLines)
        m_lines->setQuery(JournalQueries::allLines());
    else if (document >= 0)
        m_lines->setQuery(
            JournalQueries::documentLines(m_documents->value(document, QStringLiteral("zn")).toString(),
                                          m_documents->value(document, QStringLiteral("di_chek")).toLongLong()));
    else
        m_lines->setQuery(JournalQueries::noDocumentLines());
    const int row = m_lines->rowOfKey(key);
    makeCurrent(dbgrd2, row >= 0 ? row : 0);
}

void JournalTab::deleteCurrentRow(QTableView *grid)
{
    const int row = currentRow(grid);
    if (job->isRunning() || row < 0 || !RecordNavigator::confirmDelete(m_context.prompts))
        return;
    auto *model = static_cast<QueryTableModel *>(grid->model());
    // Any grid other than the Z reports or documents is treated as the lines grid.
    const JournalRepository::Table table = grid == DBGrid1  ? JournalRepository::Table::ZReports
                                           : grid == dbgrd1 ? JournalRepository::Table::Documents
                                                            : JournalRepository::Table::Lines;
    JournalRepository(m_database).deleteRow(table, model->keyAt(row));
    // The row goes; the grid stays where it was, and the grids below follow it.
    model->refresh();
    // The same position, or the new last row: deleting row 4 of 5 leaves 4 rows and makes row 3
    // current, and an emptied grid gives −1, which is ignored.
    makeCurrent(grid, std::min(row, int(model->totalRows()) - 1));
    // Only the grids below the one that changed are reloaded.
    if (grid == DBGrid1)
        showDocuments(FirstRows);
    else if (grid == dbgrd1)
        showLines(FirstRows);
}

bool JournalTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        // Digits only; Backspace and every other character are dropped.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys without text (arrows, Delete) pass, while Backspace and any text other than one
        // digit are dropped.
        if (key->key() == Qt::Key_Backspace || (!text.isEmpty() && !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')))
            return true;
    } else if ((watched == Edit1 || watched == Label10) && event->type() == QEvent::MouseButtonPress) {
        // The field is emptied and the click still goes on to the widget.
        Edit1->clear();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            // Ctrl+Delete deletes only in the three grids.
            if (watched != DBGrid1 && watched != dbgrd1 && watched != dbgrd2)
                return false;
            deleteCurrentRow(static_cast<QTableView *>(watched));
            return true;
        }
    } else if (watched == dbgrd1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            PopupMenu4->popup(mouse->globalPosition().toPoint() + QPoint(20, 80));
    }
    // Events not taken above go to the base filter.
    return QWidget::eventFilter(watched, event);
}

#include "app/tabs/JournalTab.h"

#include "app/main/ActiveRegister.h"
#include "app/widgets/DataNavigator.h"
#include "app/tabs/JournalSaveAs.h"
#include "app/widgets/ReadableColumns.h"
#include "app/tabs/UpdateAllDialog.h"
#include "db/DataSetModel.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/JournalRepository.h"
#include "db/TForm2.h"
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

using Column = DataSetModel::Column;
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr int DefaultWidth = 64;

Column col(const char *field, const char *title, int width, Qt::Alignment alignment)
{
    Column c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.alignment = alignment;
    c.readOnly = true;
    return c;
}

// A read-only grid over a data set whose current row follows the data set's and
// moves it.
QTableView *dataGrid(const char *name, DataSet *dataSet, const QList<Column> &columns, const QString &titleStyle,
                     QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto *model = new DataSetModel(dataSet, columns, view);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { %1 }").arg(titleStyle));
    for (int i = 0; i < columns.size(); ++i)
        view->setColumnWidth(i, columns[i].width);

    auto showCurrent = [view, dataSet] {
        const int row = dataSet->currentRow();
        if (row != view->currentIndex().row())
            view->setCurrentIndex(row < 0 ? QModelIndex() : view->model()->index(row, std::max(0, view->currentIndex().column())));
    };
    QObject::connect(dataSet, &DataSet::currentRowChanged, view, showCurrent);
    QObject::connect(dataSet, &DataSet::rowsReset, view, showCurrent);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [dataSet](const QModelIndex &current) {
                         if (current.isValid() && current.row() != dataSet->currentRow())
                             dataSet->setCurrentRow(current.row());
                     });
    showCurrent();
    return view;
}

} // namespace

JournalTab::JournalTab(CommandContext context, TForm2 &data, QWidget *parent)
    : QWidget(parent), m_context(context), m_data(data), job(new JournalJob(context, data.con_tb, this))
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

    PopupMenu4 = new QMenu(dbgrd1);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    N30 = PopupMenu4->addAction(QStringLiteral("Удалить"));
    N30->setObjectName(QStringLiteral("N30"));
    connect(N30, &QAction::triggered, this, &JournalTab::deleteDocumentClick);
    saveAs = new JournalSaveAs(this, context, data);
    updateAll = new UpdateAllDialog(this, data.con_tb.path());
    connect(updateAll, &UpdateAllDialog::finished, this, &JournalTab::updateAllFinished);
    PopupMenu4->addAction(saveAs->action());
    for (QTableView *grid : {DBGrid1, dbgrd2}) {
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addAction(saveAs->action());
    }

    connect(job, &JournalJob::updateCaptionChanged, Button2, &QPushButton::setText);
    // The grids follow what the job stores.
    connect(job, &JournalJob::registerChecked, this, [this] {
        m_data.qry_zn->setSql(QStringLiteral("select * from tb_zn"));
        m_data.qry_zn->open();
    });
    connect(job, &JournalJob::downloadStarted, this, [this] {
        showDocumentsOfZReport();
        m_data.qry_ch->sortBy(QStringLiteral("di_chek ASC"));
    });
    connect(job, &JournalJob::zReportsStored, this, [this] { m_data.qry_z->refresh(); });
    connect(job, &JournalJob::documentsStored, this, [this] { m_data.qry_ch->refresh(); });
    connect(job, &JournalJob::downloadCompleted, this, [this] {
        m_data.qry_z->first();
        m_data.qry_z->last();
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
    connect(job, &JournalJob::progressChanged, JournalProgress, [this](qint64 n, qint64 m, qint64 documents) {
        JournalProgress->setRange(0, int(std::min<qint64>(m, INT_MAX)));
        JournalProgress->setValue(int(std::min<qint64>(n, INT_MAX)));
        JournalProgress->setFormat(JournalJob::progressText(n, m, documents));
    });
    for (QWidget *w : {static_cast<QWidget *>(DBGrid1), static_cast<QWidget *>(dbgrd1), static_cast<QWidget *>(dbgrd2),
                       static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Label10)})
        w->installEventFilter(this);
    dbgrd1->viewport()->installEventFilter(this);
}

void JournalTab::buildGrids()
{
    const QString blueBold = QStringLiteral("color: blue; font-weight: bold;");
    const QString bold = QStringLiteral("font-weight: bold;");
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    DBGrid1 = dataGrid("DBGrid1", m_data.qry_z,
                       {col("z", "Z отчёт", 65, Left),
                        col("data_z", "Дата отчёта", 135, Centre),
                        col("NChk", "кол.чеков", 80, Left),
                        col("NRet", "кол.врзвратов", 80, Left),
                        col("STax0", "оборот Н", 80, Right),
                        col("STax1", "оборот А", 80, Right),
                        col("STax2", "оборот Б", 80, Right),
                        col("STax3", "оборот В", 80, Right),
                        col("STax4", "оборот Г", 80, Right),
                        col("SRet0", "возврат Н", 60, Right),
                        col("SRet1", "возврат А", 60, Right),
                        col("SRet2", "возврат Б", 60, Right),
                        col("SRet3", "возврат В", 60, Right),
                        col("SRet4", "возврат Г", 60, Right)},
                       blueBold, Splitter1);
    Splitter2 = new QSplitter(Qt::Horizontal, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    dbgrd1 = dataGrid("dbgrd1", m_data.qry_ch,
                      {col("di_chek", "ID Чек", DefaultWidth, Centre),
                       col("z", "z", DefaultWidth, Centre),
                       col("data_ch", "время", 110, Centre),
                       col("type_ch", "тип", 80, Centre),
                       col("sum_ch", "наличн.", DefaultWidth, Right),
                       col("sum_ch2", "чек", 64, Right),
                       col("sum_ch3", "кредит", 64, Right),
                       col("sum_ch4", "карта", 64, Right),
                       col("sum_ch5", "оплата", 64, Right),
                       col("sum_disc", "дисконт", 64, Right)},
                      bold, Splitter2);
    dbgrd2 = dataGrid("dbgrd2", m_data.qry_pr,
                      {col("di_chek", "ID чека", 60, Centre),
                       col("data_pr", "время", 110, Centre),
                       col("code_pr", "код ", 60, Centre),
                       col("name_pr", "Наименование", DefaultWidth, Left),
                       col("tax_pr", "налог", 40, Centre),
                       col("price_pr", "цена", 60, Left),
                       col("qty_pr", "кол-во", 50, Left),
                       col("sum_pr", "сумма", 75, Left)},
                      bold, Splitter2);
    // Titles and values readable; the goods name takes the spare width.
    ReadableColumns::apply(DBGrid1);
    ReadableColumns::apply(dbgrd1);
    ReadableColumns::apply(dbgrd2, 3);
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
void JournalTab::updateClick() { job->readNewZReports(ActiveRegister::current(m_data)); }
// "Стоп" stops the one download and every download of "Обновить все".
void JournalTab::stopClick()
{
    job->requestStop();
    m_data.qry_ch->sortBy(QStringLiteral("di_chek ASC"));
    if (updateAll->isRunning())
        updateAll->stop();
}

void JournalTab::updateAllClick()
{
    if (job->isRunning() || updateAll->isRunning() || saveAs->isRunning())
        return;
    const QList<RegisterTarget> registers = ActiveRegister::listed(m_data);
    if (registers.isEmpty())
        return;
    updateAll->show();
    updateAll->start(registers, UpdateAllDialog::Jobs);
    enableCommands();
}

void JournalTab::updateAllFinished(int failed, int total, const QString &firstError)
{
    enableCommands();
    // What the others stored shows in the grids.
    m_data.qry_z->refresh();
    m_data.qry_ch->refresh();
    if (failed == 0)
        m_context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), QStringLiteral("завершено"));
    else
        m_context.prompts.message(QStringLiteral("Ошибка"),
                                  QStringLiteral("Не выполнено на %1 РРО из %2\n%3").arg(failed).arg(total).arg(firstError));
}

void JournalTab::deleteJournalClick()
{
    if (job->isRunning() ||
        !m_context.prompts.confirm(
            QStringLiteral("Подтверждение"),
            QStringLiteral("Удалить из базы все Z-отчёты, чеки и товары РРО %1?").arg(m_data.activeRegisterZn())))
        return;
    // The register's own zn, not a master's: an empty Z report must not stop the deletion.
    JournalRepository(m_data.con_tb).deleteRegisterJournal(m_data.qry_zn->text(QStringLiteral("zn")));
    // The grids get their viewing statements again, whatever a report left in them.
    showDocumentsOfZReport();
    m_data.qry_z->setSql(QStringLiteral("SELECT * FROM tb_z  WHERE zn=:zn"));
    m_data.qry_z->open();
    m_data.qry_pr->setSql(QStringLiteral("select * from tb_pr WHERE di_chek=:di_chek and zn=:zn"));
    m_data.qry_pr->open();
    Q_EMIT journalDeleted();
}

// "Удалить": every document of the register with the current document's number,
// and their goods lines.
void JournalTab::deleteDocumentClick()
{
    DataSet &documents = *m_data.qry_ch;
    if (job->isRunning() || documents.currentRow() < 0)
        return;
    const qint64 number = documents.integer(QStringLiteral("di_chek"));
    const QString zn = m_data.qry_zn->text(QStringLiteral("zn"));
    const QString documentsSql = documents.sql();
    const QString linesSql = m_data.qry_pr->sql();
    documents.close();
    m_data.qry_pr->close();
    JournalRepository(m_data.con_tb).deleteDocument(zn, number);
    documents.setSql(documentsSql);
    documents.open();
    m_data.qry_pr->setSql(linesSql);
    m_data.qry_pr->open();
    m_data.qry_z->close();
    m_data.qry_z->open();
}

void JournalTab::restartFromFirstZReport() { Edit1->setText(QStringLiteral("1")); }

QString JournalTab::registerZn() const
{
    return m_data.activeRegisterZn();
}

RowQuery JournalTab::shownDocuments() const
{
    // Documents belong to the current Z report's register: none without one.
    const DataSet &zReports = *m_data.qry_z;
    const bool hasZReport = zReports.isOpen() && zReports.currentRow() >= 0;
    const QString zn = hasZReport ? zReports.text(QStringLiteral("zn")) : QString();
    if (m_period)
        return JournalQueries::documentsInPeriod(zn, m_period->first, m_period->second);
    return hasZReport ? JournalQueries::documents(zn, zReports.integer(QStringLiteral("z")))
                      : JournalQueries::noDocuments();
}

void JournalTab::showDocumentsOfPeriod(const QDateTime &from, const QDateTime &to)
{
    DataSet &documents = *m_data.qry_ch;
    documents.close();
    documents.setSql(JournalQueries::documentsInPeriod(QString(), from, to).statement());
    documents.setParam(QStringLiteral("datN"), from);
    documents.setParam(QStringLiteral("datK"), to);
    documents.open();
    m_period = std::make_pair(from, to);
}

void JournalTab::showDocumentsOfZReport()
{
    DataSet &documents = *m_data.qry_ch;
    documents.close();
    documents.setSql(QStringLiteral("select * from tb_ch WHERE z=:z and zn=:zn"));
    documents.open();
    m_period.reset();
}

void JournalTab::showLinesOfAllRegisters()
{
    DataSet &lines = *m_data.qry_pr;
    lines.close();
    lines.setSql(JournalQueries::allLines().statement());
    lines.open();
}

void JournalTab::deleteCurrentRow(DataSet &dataSet)
{
    if (job->isRunning() || dataSet.currentRow() < 0)
        return;
    if (DataNavigator::confirmDelete(m_context.prompts))
        dataSet.deleteCurrent();
}

bool JournalTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        // Digits only; Backspace and every other character are dropped.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace || (!text.isEmpty() && !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')))
            return true;
    } else if ((watched == Edit1 || watched == Label10) && event->type() == QEvent::MouseButtonPress) {
        Edit1->clear();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            if (watched == DBGrid1)
                deleteCurrentRow(*m_data.qry_z);
            else if (watched == dbgrd1)
                deleteCurrentRow(*m_data.qry_ch);
            else if (watched == dbgrd2)
                deleteCurrentRow(*m_data.qry_pr);
            else
                return false;
            return true;
        }
    } else if (watched == dbgrd1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            PopupMenu4->popup(mouse->globalPosition().toPoint() + QPoint(20, 80));
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * A tab that edits a goods grid and sends it to the register, reads it back from the register, or
 * compares the two. The tab holds one GoodsGrid model, shown by GoodsGridView, with a combo box
 * that floats over a UKT ZED cell as its editor. Commands that work on the grid go through
 * startGridCommand. It starts the work on the Worker, disables the grid, and runs a completion
 * lambda on the tab's thread once the worker finishes. Both lambdas share shared_ptr copies: the
 * worker fills them, and the completion step applies them to the grid. Which buttons are enabled
 * depends on m_gridBusy, m_commandRunning and m_databaseAvailable.
 */
#include "app/tabs/GoodsTab.h"

#include "app/models/RegisterListModel.h"
#include "app/widgets/GoodsComparisonView.h"
#include "app/widgets/GoodsGridView.h"
#include "app/widgets/ReadableColumns.h"
#include "app/widgets/RecordMemo.h"
#include "app/widgets/WriteHistoryDialog.h"
#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/UserPrompts.h"
#include "core/Worker.h"
#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/repositories/ReferenceRepository.h"
#include "goods/GoodsClipboard.h"
#include "goods/GoodsCsvCommands.h"
#include "goods/GoodsDiff.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsSort.h"
#include "goods/GoodsWorkbookCommands.h"
#include "goods/GoodsWrite.h"
#include "goods/UktZedFill.h"
#include "goods/WorkbookSheet.h"
#include "register/ClearGoodsTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {
// Widths indexed by GoodsGrid column: the constructor's loop reads one entry for each of the
// ColumnCount columns, so the array needs at least that many (ten here).
const int ColumnWidths[] = {130, 105, 250, 64, 52, 64, 64, 64, 71, 115};
}

GoodsTab::GoodsTab(CommandContext context, std::function<RegisterTarget()> activeRegister, Worker &commands,
                   QWidget *parent)
    : QWidget(parent), m_context(context), m_activeRegister(std::move(activeRegister)), m_commands(commands)
{
    setObjectName(QStringLiteral("pnl2"));
    grid = new GoodsGrid(this);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    // The grid column takes all spare width (stretch 1), and the memo keeps its fixed 150 pixels
    // at the right.
    outer->addLayout(left, 1);
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlGoodsTools"));
    buildToolStrip(strip);
    left->addWidget(strip);

    StringGrid1 = new GoodsGridView(*grid, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    for (int c = 0; c < GoodsGrid::ColumnCount; ++c)
        StringGrid1->setColumnWidth(c, ColumnWidths[c]);
    // As in the journal grids, the column passed is the goods name.
    ReadableColumns::apply(StringGrid1, GoodsGrid::Name);
    left->addWidget(StringGrid1, 1);
    comparison = new GoodsComparisonView(this);
    comparison->setMinimumHeight(180);
    comparison->hide();
    left->addWidget(comparison);
    // Rows from the comparison are cell rows of the view, where row 0 is above the goods.
    // pointAtCell turns them into model rows by subtracting one.
    connect(comparison, &GoodsComparisonView::rowChosen, this, [this](int row) { pointAtCell(GoodsGrid::Code, row); });
    // Closing the comparison removes the difference marks that compareClick set on the grid.
    connect(comparison, &GoodsComparisonView::closed, StringGrid1, &GoodsGridView::clearMarks);

    DBMemo2 = new RecordMemo(this);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo2->setFrameShape(QFrame::NoFrame);
    DBMemo2->setReadOnly(true);
    DBMemo2->setFixedWidth(150);
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(10);
    DBMemo2->setFont(small);
    outer->addWidget(DBMemo2);

    // A child of the viewport, so the rectangle from visualRect in cellSelected can be used as its
    // geometry directly.
    ComboBox1 = new QComboBox(StringGrid1->viewport());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text is never added to the list; only a listed entry reaches the cell (see
    // takeListedCode).
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The blank first entry lets the user empty a UKT ZED cell: its exact match is index 0.
    ComboBox1->addItem(QString());
    ComboBox1->hide();
    // Focus changes of the editor arrive in eventFilter, which writes the code into the cell on
    // entry and on leaving.
    ComboBox1->installEventFilter(this);
    connect(ComboBox1, &QComboBox::activated, this, [this] { uktZedChosen(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The key hints in these captions are text only. The keys themselves arrive through
    // clipboardKeyPressed and clipboardKey, where Ctrl+X clears the table rather than cutting.
    connect(PopupMenu1->addAction(QStringLiteral("Копировать Ctrl+C")), &QAction::triggered, this, [this] { copyCells(); });
    connect(PopupMenu1->addAction(QStringLiteral("Вставить Ctrl+V")), &QAction::triggered, this, [this] { pasteCells(); });
    connect(PopupMenu1->addAction(QStringLiteral("Очистить всё Ctrl+X")), &QAction::triggered, this,
            [this] { clearAll(); });

    connect(StringGrid1, &GoodsGridView::clipboardKeyPressed, this, &GoodsTab::clipboardKey);
    connect(StringGrid1, &GoodsGridView::cellSelected, this, &GoodsTab::cellSelected);
    connect(StringGrid1, &GoodsGridView::rightButtonReleased, PopupMenu1,
            [this](const QPoint &at) { PopupMenu1->popup(at); });
}

GoodsTab::~GoodsTab() = default;

void GoodsTab::buildToolStrip(QWidget *strip)
{
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    // Creates a button, names it, connects its click to `handler` (a member pointer or a lambda),
    // and appends it to the row.
    auto button = [&](QPushButton *&b, const char *name, const QString &text, auto handler) {
        b = new QPushButton(text, strip);
        b->setObjectName(QString::fromUtf8(name));
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
    };
    // The last two buttons, one above the other.
    auto stack = [&](QPushButton *top, QPushButton *bottom) {
        auto *pair = new QVBoxLayout;
        for (QPushButton *b : {top, bottom}) {
            // The two buttons must be the last ones added: they are taken out of the row and put
            // back together in a column at the row's end, which would move any widget added
            // between them.
            row->removeWidget(b);
            pair->addWidget(b);
        }
        row->addLayout(pair);
    };
    button(Button7, "Button7", QStringLiteral("Сортировка"), &GoodsTab::sortByCode);
    Label2 = new QLabel(QStringLiteral("0"), strip);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setMinimumWidth(90);
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(22);
    big.setBold(true);
    Label2->setFont(big);
    Label2->setStyleSheet(QStringLiteral("color: blue;"));
    row->addWidget(Label2);
    button(Button9, "Button9", QStringLiteral("УКТ ЗЕТ"), &GoodsTab::fillUktZed);
    button(readButton, "считать", QStringLiteral("Считать Коды"), &GoodsTab::readGoodsClick);
    button(compareButton, "compareWithRegister", QStringLiteral("Сравнить с РРО"), &GoodsTab::compareClick);
    stack(readButton, compareButton);
    button(writeButton, "Записать", QStringLiteral("Записать Коды"), [this] { writeGoodsClick(false); });
    button(writeChangesButton, "writeChanges", QStringLiteral("Записать изменения"), [this] { writeGoodsClick(true); });
    stack(writeButton, writeChangesButton);

    auto *perBatch = new QVBoxLayout;
    auto *line = new QHBoxLayout;
    Label11 = new QLabel(QStringLiteral("по"), strip);
    Label11->setObjectName(QStringLiteral("Label11"));
    // The text is passed unparsed as the first field of GoodsWrite::Request on every write.
    EditPLU = new QLineEdit(QStringLiteral("100"), strip);
    EditPLU->setObjectName(QStringLiteral("EditPLU"));
    EditPLU->setFixedWidth(50);
    line->addWidget(Label11);
    line->addWidget(EditPLU);
    perBatch->addLayout(line);
    Label12 = new QLabel(QStringLiteral("ШК Акцизної марки признак = 128"), strip);
    Label12->setObjectName(QStringLiteral("Label12"));
    perBatch->addWidget(Label12);
    row->addLayout(perBatch);
    button(Button3, "Button3", QStringLiteral("Удалить все Коды"), &GoodsTab::clearRegisterGoods);
    button(historyButton, "writeHistory", QStringLiteral("История записи"), &GoodsTab::writeHistoryClick);
    stack(Button3, historyButton);
    row->addStretch(1);
}

void GoodsTab::showData(Database &database, RegisterListModel &registers)
{
    // Until this runs m_database is null, so the UKT ZED fill, the write and the history do
    // nothing or refuse.
    m_database = &database;
    DBMemo2->setField(&registers, QStringLiteral("inf"));
}

void GoodsTab::setUktZedCodes(const QStringList &codes)
{
    // clear() also removes the blank entry, so it is added again first to stay at index 0.
    ComboBox1->clear();
    ComboBox1->addItem(QString());
    ComboBox1->addItems(codes);
}

// ---- tool strip

void GoodsTab::sortByCode() { GoodsSort::sortByCode(*grid); }

void GoodsTab::fillUktZed()
{
    // Without a database the button does nothing.
    if (m_database)
        UktZedFill::fill(*grid, ReferenceRepository(*m_database).uktZedRecords());
}

GoodsProgress GoodsTab::progressOnThisThread()
{
    GoodsProgress progress;
    // Each callback is called from the worker. It copies its arguments into a lambda that
    // m_commands.post runs on the tab's thread, so the controls are touched only there.
    progress.counter = [this](const QString &text) { m_commands.post([this, text] { Label2->setText(text); }); };
    progress.written = [this](int done, int total) {
        // The written count goes to the worker's own progress display, not to the tab.
        m_commands.showProgress(QStringLiteral("записано %1 из %2").arg(done).arg(total));
    };
    progress.selectCell = [this](int column, int row) {
        m_commands.post([this, column, row] { pointAtCell(column, row); });
    };
    progress.check.checking = [this] { m_commands.post([this] { Q_EMIT registerChecking(); }); };
    progress.check.read = [this](const RegisterState &state) {
        m_commands.post([this, state] { Q_EMIT registerStateRead(state); });
    };
    return progress;
}

bool GoodsTab::startGridCommand(std::function<void(CommandContext &)> work, std::function<void()> done)
{
    // When the worker refuses the work, nothing is disabled and `done` never runs.
    if (!m_commands.start(std::move(work)))
        return false;
    setGridBusy(true);
    // Single-shot, so each command's `done` runs once and is then dropped, and the next command
    // connects its own.
    connect(
        &m_commands, &Worker::finished, this,
        [this, done = std::move(done)] {
            setGridBusy(false);
            done();
        },
        Qt::SingleShotConnection);
    return true;
}

void GoodsTab::setGridBusy(bool busy)
{
    m_gridBusy = busy;
    StringGrid1->setEnabled(!busy);
    Button7->setEnabled(!busy);
    // The UKT ZED fill also needs the database; setDatabaseAvailable applies the same rule.
    Button9->setEnabled(!busy && m_databaseAvailable);
    Q_EMIT gridBusyChanged(busy);
}

void GoodsTab::setCommandRunning(bool running)
{
    m_commandRunning = running;
    for (QPushButton *b : {readButton, compareButton, Button3})
        b->setEnabled(!running);
    for (QPushButton *b : {writeButton, writeChangesButton})
        b->setEnabled(!running && m_databaseAvailable);
    // The history depends only on the database, even while a command runs.
    historyButton->setEnabled(m_databaseAvailable);
}

void GoodsTab::setDatabaseAvailable(bool available)
{
    m_databaseAvailable = available;
    // Re-applies the current command state, so the write buttons follow the new availability.
    setCommandRunning(m_commandRunning);
    Button9->setEnabled(!m_gridBusy && available);
}

// The goods arrive in a grid of their own, which replaces the tab's once the
// read has ended: until then the user's rows stay.
void GoodsTab::readGoodsClick()
{
    // The register is taken once and captured by value, so a change of the selection during the
    // read does not redirect it.
    const RegisterTarget register_ = m_activeRegister();
    if (!mayReplaceEdits(QStringLiteral("Считать коды из РРО %1").arg(register_.zn)))
        return;
    StringGrid1->setEditingEnabled(false);
    // The read fills a grid of its own; `replaced` tells the completion step whether to take it.
    auto read = std::make_shared<GoodsGrid>();
    auto replaced = std::make_shared<bool>(false);
    GoodsProgress progress = progressOnThisThread();
    // Only the read scrolls the grid to the top; the other commands' progress leaves this callback
    // unset.
    progress.scrollToTop = [this] { m_commands.post([this] { StringGrid1->scrollToTop(); }); };
    startGridCommand(
        [register_, read, replaced, progress](CommandContext &context) {
            *replaced = GoodsRead::run(context, register_, *read, progress).replaced;
        },
        [this, read, replaced] {
            if (*replaced)
                grid->assign(*read);
            // A read that failed or stopped left the grid as it was.
            showGoodsCount();
        });
}

bool GoodsTab::hasUnsavedEdits() const
{
    // goodsEnd() − 1 is the goods count (see showGoodsCount). A modified grid with goodsEnd() of 1
    // holds no goods and is not treated as unsaved.
    return grid->isModified() && grid->goodsEnd() > 1;
}

bool GoodsTab::mayReplaceEdits(const QString &replacement)
{
    // Short-circuit: the user is asked only when there are unsaved edits.
    return !hasUnsavedEdits() ||
           m_context.prompts.confirm(QStringLiteral("Подтверждение"),
                                     QStringLiteral("Изменения таблицы кодов не сохранены в файл и будут потеряны. "
                                                    "%1?")
                                         .arg(replacement));
}

bool GoodsTab::writeGoods(std::function<void(bool complete)> ended)
{
    // The public entry always writes every goods, never only the changed ones.
    return writeGoodsClick(false, std::move(ended));
}

// The write works on a copy of the grid; what it changed in the cells (the
// model's columns, UKT ZED codes it filled in) comes back when it has ended.
bool GoodsTab::writeGoodsClick(bool changedOnly, std::function<void(bool complete)> ended)
{
    const RegisterTarget register_ = m_activeRegister();
    // Every write is kept in the database's history.
    if (!m_database) {
        m_context.prompts.message(QStringLiteral("Ошибка"),
                                  QStringLiteral("База данных не открыта: запись не сохранилась бы в истории записи. "
                                                 "Ничего не записано."));
        return false;
    }
    StringGrid1->setEditingEnabled(false); // the register check ends grid editing
    comparison->hide(); // the write changes what the register holds
    StringGrid1->clearMarks();
    auto copy = std::make_shared<GoodsGrid>();
    copy->assign(*grid);
    // Batch text, whether to write only the changed goods, and the label "таблица".
    const GoodsWrite::Request request{EditPLU->text(), changedOnly, QStringLiteral("таблица")};
    const GoodsProgress progress = progressOnThisThread();
    // The window's connection stays on the window's thread: the write keeps
    // its history through a connection of its own to the same database.
    const DatabaseLocation database = m_database->location();
    // GoodsWrite::run sets this through the pointer. It stays false when the history database
    // fails to open or the write does not go through.
    auto complete = std::make_shared<bool>(false);
    return startGridCommand(
        [register_, copy, request, progress, database, complete](CommandContext &context) {
            // Opened on the worker's thread from the location, so the write never uses the
            // window's connection.
            Database history;
            try {
                database.open(history);
            } catch (const AppError &e) {
                context.prompts.message(QStringLiteral("Ошибка"),
                                        QStringLiteral("База данных не открыта: запись не сохранилась бы в истории "
                                                       "записи. Ничего не записано.\n") +
                                            e.text());
                // The completion step still runs: it copies the unchanged copy back and reports
                // `false` to `ended`.
                return;
            }
            GoodsWrite::run(context, register_, *copy, request, progress, history, complete.get());
        },
        [this, copy, complete, ended = std::move(ended)] {
            // The cells the write changed are taken back even after an incomplete write; only a
            // complete one marks the grid as saved.
            grid->follow(*copy);
            // The register holds the grid as it is now.
            if (*complete)
                grid->setModified(false);
            if (ended)
                ended(*complete);
        });
}

void GoodsTab::pointAtCell(int column, int row)
{
    StringGrid1->setCurrentCell(column, row);
    // Cell rows count from 1 in the view: row 1 is model row 0.
    StringGrid1->scrollTo(grid->index(row - 1, column));
}

// The register's goods are read as the write reads them and compared with a
// copy of the grid; the grid stays as it is and shows the differences once
// the comparison has ended.
void GoodsTab::compareClick()
{
    const RegisterTarget register_ = m_activeRegister();
    StringGrid1->setEditingEnabled(false);
    comparison->hide();
    StringGrid1->clearMarks();
    auto copy = std::make_shared<GoodsGrid>();
    copy->assign(*grid);
    auto result = std::make_shared<std::optional<GoodsCompare::Result>>();
    const GoodsProgress progress = progressOnThisThread();
    startGridCommand(
        [register_, copy, result, progress](CommandContext &context) {
            GoodsCompare::Result compared;
            // The result is set only when the comparison succeeded; otherwise the completion step
            // returns, with the marks already cleared and the comparison hidden.
            if (GoodsDiff::run(context, register_, *copy, progress, &compared))
                *result = std::move(compared);
        },
        [this, register_, result] {
            if (!*result)
                return;
            StringGrid1->markDifferences(**result);
            comparison->showResult(register_.zn, **result);
        });
}

void GoodsTab::writeHistoryClick()
{
    if (!m_database)
        return;
    auto *history = new WriteHistoryDialog(*m_database, m_activeRegister().zn, this);
    // The dialog is not modal and deletes itself when closed.
    history->setAttribute(Qt::WA_DeleteOnClose);
    history->show();
}

void GoodsTab::clearRegisterGoods()
{
    const RegisterTarget register_ = m_activeRegister();
    if (!m_context.prompts.confirm(QStringLiteral("Подтверждение"),
                                   QStringLiteral("Удалить все товары в РРО %1?").arg(register_.zn)))
        return;
    // Goes straight to the worker, not through startGridCommand: the grid is not touched, so it
    // stays editable.
    m_commands.start([register_](CommandContext &context) { clearGoodsTable(context, register_); });
}

void GoodsTab::showGoodsCount()
{
    // For example, goodsEnd() of 5 shows "4".
    Label2->setText(QString::number(grid->goodsEnd() - 1));
}

void GoodsTab::openCsv()
{
    // Checked in order: not busy, then the user's consent, then the file. The counter changes only
    // when the open succeeded.
    if (!m_gridBusy && mayReplaceEdits(QStringLiteral("Открыть кодировку из файла")) &&
        GoodsCsvCommands::open(m_context, *grid, m_panel))
        showGoodsCount();
}

void GoodsTab::saveCsv()
{
    GoodsCsvCommands::save(m_context, *grid, m_panel);
}

// A workbook is read on the worker (a legacy one by a program of its own) and
// loaded into the grid once read.
void GoodsTab::openWorkbook()
{
    if (m_gridBusy || !mayReplaceEdits(QStringLiteral("Открыть кодировку из файла")))
        return;
    // The file is chosen on the tab's thread before the worker starts; an empty name means the
    // user cancelled.
    const QString file = GoodsWorkbookCommands::chooseFile(m_context, m_panel);
    if (file.isEmpty())
        return;
    auto sheet = std::make_shared<WorkbookSheet>();
    auto read = std::make_shared<bool>(false);
    startGridCommand([file, sheet, read](
                         CommandContext &context) { *read = GoodsWorkbookCommands::readFile(context, file, *sheet); },
                     [this, file, sheet, read] {
                         // The sheet is read on the worker; loading it into the grid and any
                         // prompts happen here, on the tab's thread.
                         if (*read && GoodsWorkbookCommands::loadSheet(m_context, *grid, *sheet, file))
                             showGoodsCount();
                     });
}

void GoodsTab::saveWorkbook()
{
    GoodsWorkbookCommands::save(m_context, *grid, m_panel);
}

// ---- clipboard

void GoodsTab::copyCells()
{
    QApplication::clipboard()->setText(GoodsClipboard::CopyByf(*grid, StringGrid1->selectionRect()));
}

void GoodsTab::pasteCells()
{
    const QRect at = StringGrid1->selectionRect();
    // The clipboard text is pasted with the selection's top-left cell as its anchor.
    GoodsClipboard::PasteCells(*grid, QApplication::clipboard()->text(), at.left(), at.top());
}

void GoodsTab::pasteRows()
{
    // Unlike pasteCells, this refuses while a command works on the grid.
    if (m_gridBusy)
        return;
    const QRect at = StringGrid1->selectionRect();
    GoodsClipboard::pasteByf(*grid, QApplication::clipboard()->text(), at.left(), at.top());
}

void GoodsTab::clearAll()
{
    if (m_gridBusy)
        return;
    if (m_context.prompts.confirm(QStringLiteral("Подтверждение"),
                                  QStringLiteral("Очистить всю таблицу кодов? Все товары в ней (%1) будут удалены.")
                                      .arg(grid->goodsEnd() - 1)))
        grid->clearGoods();
}

// ---- grid events

void GoodsTab::endEditing() { StringGrid1->setEditingEnabled(false); }

void GoodsTab::mousePressEvent(QMouseEvent *event)
{
    endEditing();
    QWidget::mousePressEvent(event);
}

void GoodsTab::cellSelected(int column, int row)
{
    // Row 0 is excluded: cell rows count from 1, and visualRect uses model row row − 1.
    if (column == GoodsGrid::UktZed && row > 0) {
        const QRect cell = StringGrid1->visualRect(grid->index(row - 1, column));
        // Offset and widened by one pixel each way to cover the cell's border.
        ComboBox1->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() + 1, cell.height() + 1);
        ComboBox1->show();
        // Giving the editor focus triggers eventFilter's FocusIn, which writes the editor's
        // current listed text into the cell.
        ComboBox1->setFocus(Qt::OtherFocusReason);
    }
}

void GoodsTab::clipboardKey(int key)
{
    // Any other key is ignored.
    switch (key) {
    case Qt::Key_C:
        copyCells();
        break;
    case Qt::Key_V:
        pasteCells();
        break;
    case Qt::Key_X:
        clearAll();
        break;
    }
}

// ---- UKT ZED editor

void GoodsTab::uktZedEditorEntered()
{
    // Writes the current column number to the activity log.
    m_context.log.append(QString::number(StringGrid1->cellColumn()));
    takeListedCode();
}

void GoodsTab::uktZedChosen()
{
    // Ignored when the current cell is not a UKT ZED cell.
    if (StringGrid1->cellColumn() != GoodsGrid::UktZed)
        return;
    uktZedEditorLeft(); // hides the editor, which takes the focus away
    // The current cell moves to the name column of the same row, and the grid takes the keyboard
    // back.
    StringGrid1->setCurrentCell(GoodsGrid::Name, StringGrid1->cellRow());
    StringGrid1->setFocus();
}

void GoodsTab::uktZedEditorLeft()
{
    takeListedCode();
    ComboBox1->hide();
}

void GoodsTab::takeListedCode()
{
    if (StringGrid1->cellColumn() != GoodsGrid::UktZed)
        return;
    // An exact match: empty text matches the blank entry 0 and clears the cell, while an unlisted
    // code gives −1 and leaves the cell as it was.
    const int chosen = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly);
    if (chosen >= 0)
        grid->setCell(GoodsGrid::UktZed, StringGrid1->cellRow(), ComboBox1->itemText(chosen));
}

bool GoodsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ComboBox1) {
        // The focus coming back from the editor's own drop-down list is no entry.
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            uktZedEditorEntered();
        else if (event->type() == QEvent::FocusOut
                 && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && ComboBox1->isVisible())
            uktZedEditorLeft();
    }
    // No event is consumed; the base filter decides.
    return QWidget::eventFilter(watched, event);
}

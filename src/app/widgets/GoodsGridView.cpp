/*
 * Shows a GoodsGrid in a table view and applies the grid's typing rules to it: a per-column key
 * filter, Enter or Tab marking the pending edit, and Ctrl+C/V/X sent out as a signal. Cell editors
 * made by CellDelegate pass each change of their text to takeEditedText, which writes it to the
 * grid and records the cell as pending until keyTyped sees Enter or Tab and sets the grid's edited
 * mark. currentChanged keeps m_column and m_row in grid numbers (view row + 1) for the filter.
 * markDifferences stores comparison colours by grid row, the delegate paints them, and the grid's
 * change signals clear them.
 */
#include "app/widgets/GoodsGridView.h"

#include "goods/GoodsCompare.h"
#include "goods/GoodsGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// Cell editors report every change (the grid takes it at once) and pass their
// keys through the view's key filter before the delegate's own handling (which
// would take Tab for itself).
class CellDelegate : public QStyledItemDelegate {
public:
    // The view is the delegate's parent and also the object whose rules and marks it consults.
    explicit CellDelegate(GoodsGridView *view) : QStyledItemDelegate(view), m_view(view) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Column and grid row are captured when the editor is made, so each textEdited is written
        // to that editor's own cell.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const int column = index.column();
            const int row = index.row() + 1;
            QObject::connect(line, &QLineEdit::textEdited, m_view,
                             [this, column, row](const QString &text) { m_view->takeEditedText(column, row, text); });
        }
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The edited mark wins over any comparison mark. Black text keeps the light backgrounds
        // readable whatever text colour the palette has.
        if (index.data(GoodsGrid::EditedRole).toBool()) {
            option->backgroundBrush = GoodsGridView::EditedBackground;
            option->palette.setColor(QPalette::Text, Qt::black);
        } else if (const QColor mark = m_view->markOf(index.column(), index.row() + 1); mark.isValid()) {
            option->backgroundBrush = mark;
            option->palette.setColor(QPalette::Text, Qt::black);
        }
    }

    // Checks run in order: clipboard keys, then the grid's key filter, then the base handling
    // (which would take Tab and Enter for itself).
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // In the name column the clipboard keys fall through to the line edit, which copies,
            // cuts or pastes its own text.
            if (GoodsGridView::isClipboardKey(key) && m_view->currentIndex().column() != GoodsGrid::Name) {
                // The grid's command, on what the editor holds so far.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor);
                Q_EMIT m_view->clipboardKeyPressed(key->key());
                return true;
            }
            // A key the filter swallows never reaches the editor: for example a letter in a
            // numeric column, or the Enter that moves to the next cell.
            if (!GoodsGridView::isClipboardKey(key) && m_view->filterKey(key))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    GoodsGridView *m_view;
};

} // namespace

const QColor GoodsGridView::EditedBackground(255, 255, 74);
const QColor GoodsGridView::NewBackground(204, 238, 204);
const QColor GoodsGridView::ChangedBackground(255, 232, 204);
const QColor GoodsGridView::ChangedCellBackground(255, 184, 120);

// Editing starts off (NoEditTriggers) and is switched on by the first left click in
// mousePressEvent. Rows have a fixed height of 24 pixels.
GoodsGridView::GoodsGridView(GoodsGrid &grid, QWidget *parent) : QTableView(parent), m_grid(grid)
{
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    QFont cellFont(QStringLiteral("Tahoma"));
    cellFont.setPixelSize(16);
    setFont(cellFont);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #a0a0a0; }"));
    setModel(&grid);
    // Marks belong to the grid as it was compared.
    connect(&grid, &QAbstractItemModel::modelReset, this, &GoodsGridView::clearMarks);
    connect(&grid, &QAbstractItemModel::layoutChanged, this, &GoodsGridView::clearMarks);
    connect(&grid, &QAbstractItemModel::dataChanged, this, &GoodsGridView::clearMarks);
    connect(&grid, &QAbstractItemModel::rowsInserted, this, &GoodsGridView::clearMarks);
    connect(&grid, &QAbstractItemModel::rowsRemoved, this, &GoodsGridView::clearMarks);
}

// There are rowStates.size() + 1 slots, so slot 0 (the title row) stays invalid and state k
// belongs to grid row k + 1. For example, 3 states give 4 slots, and the state at k = 2 colours
// row 3. A field change in column 2 of row 5 sets bit 2, so m_changedCells[5] becomes 4.
void GoodsGridView::markDifferences(const GoodsCompare::Result &result)
{
    m_rowMarks.assign(result.rowStates.size() + 1, QColor());
    m_changedCells.clear();
    for (qsizetype k = 0; k < result.rowStates.size(); ++k) {
        const GoodsCompare::Result::RowState state = result.rowStates.at(k);
        if (state == GoodsCompare::Result::New)
            m_rowMarks[k + 1] = NewBackground;
        else if (state == GoodsCompare::Result::Changed)
            m_rowMarks[k + 1] = ChangedBackground;
    }
    for (const GoodsCompare::Difference &d : result.differences)
        if (d.kind == GoodsCompare::Difference::Changed)
            for (const GoodsCompare::FieldChange &f : d.fields)
                m_changedCells[d.row] |= quint64(1) << f.column;
    // The marks are not model data, so the viewport is repainted by hand.
    viewport()->update();
}

void GoodsGridView::clearMarks()
{
    // With no marks there is nothing to repaint, so each model change costs no extra update.
    if (m_rowMarks.empty())
        return;
    m_rowMarks.clear();
    m_changedCells.clear();
    viewport()->update();
}

QColor GoodsGridView::markOf(int column, int row) const
{
    // Rows outside 1 to m_rowMarks.size() - 1 have no mark.
    if (row <= 0 || size_t(row) >= m_rowMarks.size())
        return {};
    // One quint64 holds columns 0 to 63. A changed-cell bit overrides the row's colour. For
    // example, with m_changedCells[5] = 4, column 2 gets ChangedCellBackground and column 1 gets
    // the row's colour.
    if (column < 64 && (m_changedCells.value(row) >> column & 1))
        return ChangedCellBackground;
    return m_rowMarks[size_t(row)];
}

void GoodsGridView::setEditingEnabled(bool on)
{
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void GoodsGridView::setCurrentCell(int column, int row)
{
    // Converts the grid row to a view row.
    setCurrentIndex(model()->index(row - 1, column));
}

QRect GoodsGridView::selectionRect() const
{
    // Only the first range is read; ContiguousSelection lets the user select a single block. For
    // example, view rows 0 to 2 and columns 1 to 3 give a rectangle from (1,1) to (3,3) in grid
    // numbers.
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex c = currentIndex();
        return QRect(c.column(), c.row() + 1, 1, 1);
    }
    const QItemSelectionRange &range = selection.first();
    return QRect(QPoint(range.left(), range.top() + 1), QPoint(range.right(), range.bottom() + 1));
}

bool GoodsGridView::isClipboardKey(const QKeyEvent *event)
{
    // The modifiers must equal Ctrl exactly, so Ctrl+Shift+C is not a clipboard key.
    return event->modifiers() == Qt::ControlModifier &&
           (event->key() == Qt::Key_C || event->key() == Qt::Key_V || event->key() == Qt::Key_X);
}

bool GoodsGridView::filterKey(QKeyEvent *event)
{
    // Tab comes to the view through focus navigation, without its text.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Only the first character reaches keyTyped. Keys with no text, such as arrows, return false
    // and keep the view's default handling.
    const QString text = tab ? QStringLiteral("\t") : event->text();
    return !text.isEmpty() && keyTyped(text.at(0));
}

bool GoodsGridView::keyTyped(QChar key)
{
    // The codes are ASCII: 8 Backspace, 9 Tab, 13 Enter, 27 Escape.
    const ushort code = key.unicode();
    const bool commitKey = code == 9 || code == 13;
    if (m_column != GoodsGrid::Name) {
        // Columns other than the name column accept only ASCII digits, comma, period and these
        // control keys; any other character is swallowed.
        const bool allowed = code == 8 || commitKey || code == 27 || (key.isDigit() && code < 128) ||
                             key == QLatin1Char(',') || key == QLatin1Char('.');
        if (!allowed)
            return true;
    } else if (QStringLiteral(":;[\\]{}").contains(key)) {
        return true;
    }
    // Enter or Tab with no pending edit, and every ordinary allowed character, go on to the
    // default handling.
    if (!commitKey || m_pending.x() < 0)
        return false;
    m_grid.setEdited(m_pending.x(), m_pending.y(), true);
    m_pending = QPoint(-1, -1);
    // Tab only marks the cell; returning false lets the view's own Tab navigation move on.
    if (code == 9)
        return false;
    // Enter moves one column right. Past the last column it goes to column 0 of the next row, and
    // past the row count it goes back to row 1, column 1. For example, column 4 of 5 in row 2
    // becomes column 0 of row 3.
    int column = m_column + 1;
    int row = m_row;
    if (column >= m_grid.columns()) {
        column = 0;
        ++row;
        if (row >= m_grid.rows()) {
            row = 1;
            column = 1;
        }
    }
    setCurrentCell(column, row);
    return true;
}

void GoodsGridView::takeEditedText(int column, int row, const QString &text)
{
    // Each keystroke's text is in the grid at once. The pending cell is always the one edited
    // last.
    m_grid.setCell(column, row, text);
    m_pending = QPoint(column, row);
}

void GoodsGridView::keyPressEvent(QKeyEvent *event)
{
    // Clipboard keys come first. The other Ctrl letters are then swallowed so that the view's own
    // Ctrl shortcuts, such as Ctrl+A select-all, do not act. Only after that does the typing
    // filter run.
    if (isClipboardKey(event)) {
        Q_EMIT clipboardKeyPressed(event->key());
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        event->accept(); // other Ctrl letters (Ctrl+Shift+C...) do nothing here
        return;
    }
    if (filterKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GoodsGridView::mousePressEvent(QMouseEvent *event)
{
    // The base call runs first, so the clicked cell is already current when editing turns on. A
    // click never turns editing off.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        setEditingEnabled(true);
}

void GoodsGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonReleased(event->globalPosition().toPoint());
}

void GoodsGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // An invalid current index leaves m_column and m_row as they were.
    if (current.isValid()) {
        // The signal is sent before the update, so its handlers still read the previous cell
        // through cellColumn and cellRow.
        Q_EMIT cellSelected(current.column(), current.row() + 1);
        m_column = current.column();
        m_row = current.row() + 1;
    }
    QTableView::currentChanged(current, previous);
}

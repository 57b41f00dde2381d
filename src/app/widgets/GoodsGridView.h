#pragma once

#include <QColor>
#include <QHash>
#include <QTableView>
#include <vector>

class GoodsGrid;
namespace GoodsCompare
{
struct Result;
}

// The goods grid on screen (StringGrid1): a table view over GoodsGrid with the
// grid's editing rules: a click switches editing on, each column takes only
// its characters, and Enter or Tab marks the pending edit (Enter then moves on).
// Grid numbers are used throughout: row 0 is the title row (the header), so
// goods row r is view row r - 1.
class GoodsGridView : public QTableView {
    Q_OBJECT
public:
    explicit GoodsGridView(GoodsGrid &grid, QWidget *parent = nullptr);

    // The background of a cell whose edited mark is set (its text is black).
    static const QColor EditedBackground;
    // The backgrounds of a comparison with the register: a new goods, a changed
    // one, and the cells that changed in it.
    static const QColor NewBackground;
    static const QColor ChangedBackground;
    static const QColor ChangedCellBackground;

    GoodsGrid &goods() const { return m_grid; }

    // The editing switch.
    void setEditingEnabled(bool on);
    bool editingEnabled() const { return m_editing; }

    void setCurrentCell(int column, int row);
    // The selected rectangle in grid numbers (the current cell when none).
    QRect selectionRect() const;

    // The current cell as the grid's rules see it: it becomes the new cell once
    // cellSelected has been handled.
    int cellColumn() const { return m_column; }
    int cellRow() const { return m_row; }
    // The cell typed into and not yet marked by Enter or Tab, or (-1, -1).
    QPoint pendingEdit() const { return m_pending; }

    // Marks the rows a comparison with the register found new or changed, and
    // the changed cells, until the grid changes or clearMarks().
    void markDifferences(const GoodsCompare::Result &result);
    void clearMarks();
    // The comparison's background of a cell; invalid when it has none.
    QColor markOf(int column, int row) const;

    // Ctrl+C, Ctrl+V or Ctrl+X: the grid's clipboard commands. In a cell
    // editor they act on the grid, except in the name column, where they act
    // on the editor's text.
    static bool isClipboardKey(const QKeyEvent *event);
    // Runs the key filter on a key of the grid or of a cell editor; true when
    // the key is swallowed.
    bool filterKey(QKeyEvent *event);
    // In-place editing changed a cell's text: the grid takes it at once, and
    // the cell waits to be marked.
    void takeEditedText(int column, int row, const QString &text);

Q_SIGNALS:
    // A new current cell, announced before the rules take it as theirs.
    void cellSelected(int column, int row);
    // A clipboard key (see isClipboardKey), in the grid or in a cell editor.
    void clipboardKeyPressed(int key);
    void rightButtonReleased(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // A typed character; true swallows it.
    bool keyTyped(QChar key);

    GoodsGrid &m_grid;
    bool m_editing = false;
    int m_column = 0;
    int m_row = 1;
    QPoint m_pending{-1, -1};
    std::vector<QColor> m_rowMarks;     // by grid row
    QHash<int, quint64> m_changedCells; // grid row → bit per changed column
};

#pragma once

#include <QColor>
#include <QTableView>
#include <functional>

// The goods grid on screen (StringGrid1): a table view over GoodsGrid whose
// keys, clicks and cell selections go to the goods tab's handlers first.
// Grid numbers are used throughout: row 0 is the title row (the header), so
// goods row r is view row r - 1.
class GoodsGridView : public QTableView {
    Q_OBJECT
public:
    explicit GoodsGridView(QWidget *parent = nullptr);

    // The background of a cell whose edited mark is set (its text is black).
    static const QColor EditedBackground;

    // A typed character, in the grid or in its cell editor; true swallows it.
    std::function<bool(QChar key)> onKeyPress;
    // A key with Ctrl alone held; true when handled.
    std::function<bool(int key)> onCtrlKey;
    // A new current cell, announced before it becomes current.
    std::function<void(int column, int row)> onSelectCell;
    std::function<void()> onClick;
    std::function<void(const QPoint &globalPos)> onRightRelease;
    // In-place editing changed a cell's text.
    std::function<void(int column, int row, const QString &text)> onEditText;

    // The editing switch.
    void setEditingEnabled(bool on);
    bool editingEnabled() const { return m_editing; }

    void setCurrentCell(int column, int row);
    // The selected rectangle in grid numbers (the current cell when none).
    QRect selectionRect() const;

    // Ctrl+C, Ctrl+V or Ctrl+X: the grid's clipboard commands. In a cell
    // editor they act on the grid, except in the name column, where they act
    // on the editor's text.
    static bool isClipboardKey(const QKeyEvent *event);
    // Runs the key filter on a key of the grid or of a cell editor; true when
    // the key is swallowed.
    bool filterKey(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool m_editing = false;
};

#pragma once

#include "goods/GridLimits.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The goods grid: a table of text cells, each with an edited mark. Row 0 holds
// the column titles; goods start at row 1 and end at the first row whose code
// cell is empty. Cells are addressed (column, row) in grid numbers; a read
// outside the grid gives the empty text and a write outside it is dropped.
//
// As a Qt model the title row is the horizontal header and grid row r is model
// row r - 1, so the titles stay in view while the goods scroll.
class GoodsGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Code, UktZed, Name, Price, Dep, Grp, Tax, Qty, Flg, BarCode, ColumnCount };
    static constexpr int StartRows = 10000;
    static constexpr int MaxRows = GridLimits::MaxRows;
    static constexpr int MaxColumns = GridLimits::MaxColumns;
    // The role that tells whether a cell's edited mark is set (bool).
    static constexpr int EditedRole = Qt::UserRole + 1;

    static const QStringList &titles();

    explicit GoodsGrid(QObject *parent = nullptr);

    int rows() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }
    // Lowering a count drops the rows or columns beyond it with their contents;
    // raising it adds empty ones.
    void setRows(int count);
    void setColumns(int count);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    bool isEdited(int column, int row) const;
    void setEdited(int column, int row, bool edited);

    // Writes `texts` into `row` from column 0 on and clears those cells' marks;
    // texts past the last column are dropped.
    void setRowTexts(int row, const QStringList &texts);
    // Writes consecutive rows from `firstRow` on, growing the grid as needed; one
    // change notice for the whole block.
    void setRowBlock(int firstRow, const QList<QStringList> &block);
    QStringList rowTexts(int row) const;

    void clearRow(int row);
    void swapRows(int a, int b);
    void copyRow(int from, int to);
    // Empties rows 1 to the last (texts and marks); titles and counts stay.
    void clearGoods();
    // Puts rows first..first+order.size()-1 into the given order: the row at
    // first + k becomes the row that was at first + order[k].
    void reorderRows(int first, const std::vector<int> &order);

    // Becomes a copy of `other` (one reset of the views).
    void assign(const GoodsGrid &other);
    // Takes the counts and every differing cell of `other`, one change notice
    // per cell: views keep their place (after a command worked on a copy).
    void follow(const GoodsGrid &other);

    // The first row from row 1 on whose code cell is empty; rows() when none is.
    int goodsEnd() const;

    // Whether any cell changed since the grid last matched a goods file or a
    // read from the register (a read, a file load or save clears it).
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // A cell's text was changed through the model (in-place editing in a view).
    void cellEdited(int column, int row);

private:
    struct Cell {
        QString text;
        bool edited = false;
    };
    using Row = std::vector<Cell>;

    bool inside(int column, int row) const { return column >= 0 && column < m_columns && row >= 0 && row < rows(); }
    void changed(int column, int row);
    void rowsChanged(int first, int last);

    int m_columns = ColumnCount;
    std::vector<Row> m_rows;
    bool m_modified = false;
};

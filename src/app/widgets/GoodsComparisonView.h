#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QTableView;
class TextTableModel;
namespace GoodsCompare
{
struct Result;
}

// The answer of "Сравнить с РРО" under the goods grid: the counts, and a line
// per difference (code, what differs, the register's value, the grid's) in the
// colours the grid marks its rows with. A click on the line of a grid row asks
// for that row.
class GoodsComparisonView : public QWidget
{
    Q_OBJECT
public:
    explicit GoodsComparisonView(QWidget *parent = nullptr);

    // Shows the comparison of the grid with the goods of register `zn`.
    void showResult(const QString &zn, const GoodsCompare::Result &result);

Q_SIGNALS:
    // A line of goods row `row` (grid numbers) was clicked.
    void rowChosen(int row);
    // "Закрыть": the view hid itself.
    void closed();

private:
    QLabel *m_summary;
    QTableView *m_list;
    TextTableModel *m_lines;
    QList<int> m_rows; // the grid row of each line, 0 for none
};

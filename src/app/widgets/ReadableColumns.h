#pragma once

#include <QObject>
#include <QTimer>
#include <QVector>

class QTableView;
class QWidget;

// Keeps a grid's columns readable: each as wide as its title and the values in
// view (never narrower than designed, never wider than MaxWidth), and one column
// (a name) taking the width the others leave. Re-applied when the rows change
// and, for the spare width, when the grid is resized. A column whose edge the
// user has dragged keeps the width given.
class ReadableColumns : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxWidth = 400;

    // The designed widths are those the view has now; `stretchColumn` < 0: none.
    static void apply(QTableView *view, int stretchColumn = -1);
    // The one applied to `view`, or none.
    static ReadableColumns *of(const QTableView *view);

    // The widths the user gave, by column (0: none given).
    QVector<int> chosenWidths() const { return m_chosen; }
    void setChosenWidths(const QVector<int> &widths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ReadableColumns(QTableView *view, int stretchColumn);
    void fit();
    void giveSpareWidth();

    QTableView *m_view;
    QWidget *m_viewport;
    QWidget *m_titlesViewport;
    int m_stretch;
    QVector<int> m_designed;
    QVector<int> m_fitted;
    QVector<int> m_chosen;
    // While a button is down on the titles, a column that changes width is the user's doing.
    bool m_userResizing = false;
    QTimer m_later; // one fit after a burst of changes
};

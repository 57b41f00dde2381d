#pragma once

#include <QString>
#include <functional>

// What a goods command shows while it runs: the counter label and the grid's
// scroll position. The window fills these in; the command line leaves them empty.
struct GoodsProgress {
    std::function<void(const QString &)> counter;
    std::function<void()> scrollToTop;
    // Lets the window repaint between steps (the counter moves meanwhile).
    std::function<void()> repaint;
    // The write's progress: `done` of `total` goods rows handed to the register.
    std::function<void(int done, int total)> written;
    // Asked between the write's batches: whether the user asked to stop.
    std::function<bool()> stopRequested;
    // Points the user at a cell (grid numbers) the command found fault with.
    std::function<void(int column, int row)> selectCell;

    void showCounter(const QString &text) const
    {
        if (counter)
            counter(text);
    }
    void showCounter(qsizetype n) const { showCounter(QString::number(n)); }
    void showWritten(int done, int total) const
    {
        if (written)
            written(done, total);
    }
    bool stopAsked() const { return stopRequested && stopRequested(); }
};

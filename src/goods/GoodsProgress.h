#pragma once

#include "register/RegisterCheck.h"

#include <QString>
#include <functional>

// What a goods command shows while it runs: the counter label, the grid's
// scroll position, the write's progress and the register check it makes. The
// window fills these in (each hands its call over to the window's thread); the
// command line leaves them empty.
struct GoodsProgress {
    std::function<void(const QString &)> counter;
    std::function<void()> scrollToTop;
    // The write's progress: `done` of `total` goods rows handed to the register.
    std::function<void(int done, int total)> written;
    // Points the user at a cell (grid numbers) the command found fault with.
    std::function<void(int column, int row)> selectCell;
    // Follows the write's register check (the top panel).
    CheckListener check;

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
};

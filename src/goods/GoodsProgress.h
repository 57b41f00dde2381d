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

    void showCounter(const QString &text) const
    {
        if (counter)
            counter(text);
    }
    void showCounter(qsizetype n) const { showCounter(QString::number(n)); }
};

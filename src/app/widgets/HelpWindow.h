#pragma once

#include <QTextBrowser>

class UserPrompts;

// A window of the program that shows a help file (its HTML part). One per main
// window, reused for every help command.
class HelpWindow : public QTextBrowser
{
    Q_OBJECT
public:
    // Shows `file` in the help window of `owner`, made on first use. A missing or
    // unreadable file, or one without a page, is said in a message instead.
    static void showFile(QWidget *owner, UserPrompts &prompts, const QString &file, const QString &title);

private:
    explicit HelpWindow(QWidget *owner);
};

#pragma once

#include <QApplication>

class UserPrompts;

// The application object. An error that escapes a command is shown as a
// message box with its own text (a library's failure in the program's words
// first, see failureText()), and the program runs on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    UserPrompts *m_prompts = nullptr;
};

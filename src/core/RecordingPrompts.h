#pragma once

#include "core/UserPrompts.h"

#include <QList>
#include <QQueue>
#include <functional>

// UserPrompts without windows: records every prompt and answers from preset
// queues. Used by tests and by the command line.
class RecordingPrompts : public UserPrompts {
public:
    struct Prompt {
        enum Kind { Message, Confirm, Choose, OpenFile, SaveFile } kind;
        QString caption;
        QString text;   // message text, or the folder of a file dialog
        QString filter; // file dialogs only
        QString fileName;
        QStringList answers; // the answers of a choice
    };

    void message(const QString &caption, const QString &text) override;
    bool confirm(const QString &caption, const QString &text) override;
    int choose(const QString &caption, const QString &text, const QStringList &answers) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter,
                         const QString &fileName = {}) override;
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter,
                         const QString &fileName = {}) override;

    // Answers for the next questions and file dialogs; when a queue is empty a
    // question is answered yes, a choice with its first answer and a file
    // dialog is cancelled.
    QQueue<bool> confirmAnswers;
    QQueue<int> choiceAnswers;
    QQueue<QString> fileAnswers;

    QList<Prompt> prompts;
    // Called for every prompt as it happens (the command line prints them).
    std::function<void(const Prompt &)> onPrompt;

    QList<Prompt> messages() const;
    // "Caption: text" of the last message box, or empty.
    QString lastMessage() const;
    // The text of the first message captioned "Ошибка", or empty.
    QString firstError() const;

private:
    void record(const Prompt &prompt);
};

/*
 * Records each prompt in the public list and answers it from preset queues. record() appends the
 * prompt and then calls onPrompt if one is set. Each dialog method takes its own queue's next
 * answer, or falls back to yes, the first choice or an empty file name. The two file dialogs share
 * fileAnswers, so answers are used in the order the dialogs are asked.
 */
#include "core/RecordingPrompts.h"

void RecordingPrompts::record(const Prompt &prompt)
{
    prompts.append(prompt);
    // The prompt is stored before the callback runs, so the callback already finds it in prompts.
    if (onPrompt)
        onPrompt(prompt);
}

void RecordingPrompts::message(const QString &caption, const QString &text)
{
    record({Prompt::Message, caption, text, {}, {}, {}});
}

bool RecordingPrompts::confirm(const QString &caption, const QString &text)
{
    record({Prompt::Confirm, caption, text, {}, {}, {}});
    return confirmAnswers.isEmpty() ? true : confirmAnswers.dequeue();
}

int RecordingPrompts::choose(const QString &caption, const QString &text, const QStringList &answers)
{
    record({Prompt::Choose, caption, text, {}, {}, answers});
    return choiceAnswers.isEmpty() ? 0 : choiceAnswers.dequeue();
}

QString RecordingPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter,
                                       const QString &fileName)
{
    // The folder goes into the text field, as Prompt's comment says.
    record({Prompt::OpenFile, caption, folder, filter, fileName, {}});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString RecordingPrompts::saveFileName(const QString &caption, const QString &folder, const QString &filter,
                                       const QString &fileName)
{
    record({Prompt::SaveFile, caption, folder, filter, fileName, {}});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QList<RecordingPrompts::Prompt> RecordingPrompts::messages() const
{
    QList<Prompt> result;
    for (const Prompt &p : prompts)
        if (p.kind == Prompt::Message)
            result.append(p);
    return result;
}

QString RecordingPrompts::lastMessage() const
{
    const QList<Prompt> shown = messages();
    // Only Message prompts count here; confirmations and choices are skipped.
    return shown.isEmpty() ? QString() : shown.constLast().caption + QStringLiteral(": ") + shown.constLast().text;
}

QString RecordingPrompts::firstError() const
{
    for (const Prompt &p : prompts)
        if (p.kind == Prompt::Message && p.caption == QStringLiteral("Ошибка"))
            return p.text;
    return {};
}

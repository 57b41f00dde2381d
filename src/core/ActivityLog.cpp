/*
 * Stores the log as a list of lines with a running character count. Each new line is counted, the
 * oldest lines are trimmed down to Capacity, and then the new line is signalled.
 */
#include "core/ActivityLog.h"

#include <QRegularExpression>

ActivityLog::ActivityLog(QObject *parent) : QObject(parent)
{
    m_lines.append(QString()); // the log starts with one empty line
}

void ActivityLog::append(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(lineBreak))
        appendLine(line);
}

void ActivityLog::appendLine(const QString &line)
{
    m_lines.append(line);
    m_characters += line.size() + 1;
    // Each line counts its length plus one for its break, so a 10-character line adds 11. The loop
    // never drops the last line, however long it is.
    while (m_characters > Capacity && m_lines.size() > 1) {
        m_characters -= m_lines.constFirst().size() + 1;
        m_lines.removeFirst();
    }
    Q_EMIT lineAppended(line);
}

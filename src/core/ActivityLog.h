#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The program's activity log: lines are only ever appended. It keeps at most
// Capacity characters; past that the oldest lines are dropped. Callers must never
// append a password.
class ActivityLog : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype Capacity = 65536;

    explicit ActivityLog(QObject *parent = nullptr);

    // A text holding line breaks becomes several lines.
    void append(const QString &text);

    const QStringList &lines() const { return m_lines; }
    qsizetype characterCount() const { return m_characters; }

Q_SIGNALS:
    void lineAppended(const QString &line);

private:
    void appendLine(const QString &line);

    QStringList m_lines;
    qsizetype m_characters = 0;
};

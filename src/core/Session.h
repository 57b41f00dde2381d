#pragma once

#include "core/ActivityLog.h"
#include "core/UserPrompts.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>

// The process-wide state of one run that commands read and leave behind. The
// window mirrors the top-panel texts into its labels; the command line prints them.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr) : QObject(parent) {}

    QString StartDir;
    QDateTime StampTime;
    QString BaseUrl;
    QString RegisterSerial;
    QString DeviceVersion;
    std::atomic_bool JournalStopRequest{false};

    // Top-panel texts set by the register check: the register's model, its
    // serial number ("PPO" while checking) and its message.
    QString modelText = QStringLiteral("Марка");
    QString serialText = QStringLiteral("PPO");
    QString statusText;

    void setTopPanel(const QString &model, const QString &serial, const QString &status)
    {
        modelText = model;
        serialText = serial;
        statusText = status;
        Q_EMIT topPanelChanged();
    }

Q_SIGNALS:
    void topPanelChanged();
};

// What every command needs besides its data: where it logs, how it asks, and the
// state of the run.
struct CommandContext {
    ActivityLog &log;
    UserPrompts &prompts;
    Session &session;
};

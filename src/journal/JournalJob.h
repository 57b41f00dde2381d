#pragma once

#include "core/Session.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

class TForm2;

// The download job of "Обновить": the register check twice, the serial test,
// the fiscal-day request on a worker of the shared pool, then, back on the UI
// thread, the new Z reports stored and the journal reader run. One job at a
// time: "Обновить" is refused while one runs.
class JournalJob : public QObject {
    Q_OBJECT
public:
    JournalJob(CommandContext context, TForm2 &data, QObject *parent = nullptr);
    ~JournalJob() override;

    // The text of "С отчёта №" (Edit1), read by the reader.
    QString startingNumber = QStringLiteral("1");
    // The caption of "Обновить".
    QString updateCaption() const { return m_caption; }
    bool isRunning() const { return m_running; }

    // "Обновить": starts the job and returns once the worker has its request.
    void Button2Click();
    // "Стоп": the reader ends before its next Z report.
    void Button8Click();
    // Runs the job and waits for its end in a local event loop (command line, tests).
    void runAndWait();

    // How the last job ended, for the command line.
    enum Outcome { NotRun, SerialMismatch, NoData, LinkFailed, Failed, Completed, Stopped, EmptyAnswer };
    Outcome outcome() const { return m_outcome; }

Q_SIGNALS:
    void updateCaptionChanged(const QString &caption);
    void runningChanged(bool running);
    void finished();

private:
    struct FetchResult {
        bool linkFailed = false;
        QString answer;
    };
    void start();
    void fetched(const FetchResult &result);
    void store(const QString &answer);
    void read();
    void setCaption(const QString &caption);
    void finish(Outcome outcome);

    CommandContext m_context;
    TForm2 &m_data;
    QString m_caption = QStringLiteral("Обновить");
    bool m_running = false;
    Outcome m_outcome = NotRun;
    qint64 m_highestStoredZ = 0;
    QFutureWatcher<FetchResult> m_watcher;
};

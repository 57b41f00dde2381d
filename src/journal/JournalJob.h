#pragma once

#include "core/Session.h"
#include "journal/JournalDownload.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class JournalRepository;
class QThread;
class TForm2;

// The download job of "Обновить": the register check twice and the serial test
// on the UI thread, then the download on a thread of its own (JournalDownload),
// while the UI thread stores what it reads, each Z report whole, and shows the
// progress. One job at a time: "Обновить" is refused while one runs. The
// register is the one that was active at the start, whatever is chosen meanwhile.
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

    // "Обновить": starts the job and returns once the download is under way.
    void readNewZReports();
    // "Стоп": the download ends within a second, also in the middle of a
    // transfer; what is stored stays.
    void requestStop();
    // Runs the job and waits for its end in a local event loop (command line, tests).
    void runAndWait();

    // How the last job ended, for the command line.
    enum Outcome { NotRun, SerialMismatch, NoData, LinkFailed, Failed, Completed, Stopped, EmptyAnswer };
    Outcome outcome() const { return m_outcome; }

    // The progress text: "Z-отчёт n из M, документов: D".
    static QString progressText(qint64 n, qint64 m, qint64 documents);

Q_SIGNALS:
    void updateCaptionChanged(const QString &caption);
    void runningChanged(bool running);
    // Z report n of the M to read is being read; `documents` stored so far.
    void progressChanged(qint64 n, qint64 m, qint64 documents);
    void finished();

private:
    void start();
    void storeZReports(const QList<FiscalDay> &days);
    void storeJournal(const ZJournal &journal);
    void downloadFinished(int outcome, const QList<QPair<QString, QString>> &messages, const QString &failure);
    // Stored rows reach the disk about once a second (see the commit timer).
    void commitStored();
    void storingFailed(const QString &text);
    void setCaption(const QString &caption);
    void finish(Outcome outcome);

    CommandContext m_context;
    TForm2 &m_data;
    QString m_caption = QStringLiteral("Обновить");
    bool m_running = false;
    Outcome m_outcome = NotRun;

    // The running download, its thread and what the job has stored.
    std::unique_ptr<JournalDownload> m_download;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<JournalRepository> m_repository;
    QString m_zn;
    QString m_storingFailure;
    qint64 m_toRead = 0, m_reading = 0, m_zStored = 0, m_documents = 0;
    QTimer m_commitTimer;
    QElapsedTimer m_sinceRefresh;
};

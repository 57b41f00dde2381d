#pragma once

#include "register/RegisterTarget.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>

class JournalDownload;

// One register's journal download without a window, so that many can run at
// once: the register check and the serial test, then the download
// (JournalDownload) on the calling thread, what it reads stored about once a
// second (JournalBatch), through a database connection of its own. The
// downloads of one run take turns at writing (`writer`); the database's busy
// time-out covers anyone else. A register that another download (a thread or a
// process) is reading is left to it: the result is then `busy`, no failure.
class JournalUpdate
{
public:
    struct Result {
        bool failed = false;
        bool busy = false; // another download has the register
        QString error;     // in the program's words, for "ошибка: ..."; for `busy`, what to show
        qint64 zReports = 0, documents = 0, lines = 0;
        double seconds = 0;
    };
    // Z report n of the m to read is being read.
    using Progress = std::function<void(qint64 n, qint64 m)>;

    JournalUpdate(const QString &databasePath, const RegisterTarget &target, QMutex &writer,
                  const std::atomic_bool &stop)
        : m_databasePath(databasePath), m_target(target), m_writer(writer), m_stop(stop)
    {
    }

    Result run(const Progress &progress = {});
    // After the stop flag is raised: aborts the transfer in flight at once (from any thread).
    void abortTransfer();

private:
    const QString m_databasePath;
    const RegisterTarget m_target;
    QMutex &m_writer;
    const std::atomic_bool &m_stop;
    QMutex m_downloadMutex;
    JournalDownload *m_download = nullptr; // while run() downloads
};

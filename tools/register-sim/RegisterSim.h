#pragma once

#include "DigestAuthority.h"
#include "FiscalJournal.h"
#include "GoodsTable.h"
#include "RawCaptureServer.h"
#include "SimOptions.h"

#include <QFile>
#include <QMutex>
#include <QStringList>

#include <memory>

// The simulated register: the /cgi/ endpoints of a register's web interface
// behind digest authentication, with a goods table, fiscal days and journals,
// header lines, the permitted-address list, a request log and faults.
class RegisterSim {
public:
    explicit RegisterSim(const SimOptions &options);

    // Loads the goods, generates the journal and opens the request log.
    bool prepare(QString *error);
    // Binds 127.0.0.1 and returns the port, or -1.
    int bind();
    // Serves until the process ends.
    void run();

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        const char *contentType = "application/json";
    };

    void handle(const httplib::Request &req, httplib::Response &res);
    void logRequest(const httplib::Request &req);
    bool faulted(const httplib::Request &req, Answer &answer) const;
    Answer answer(const httplib::Request &req);
    Answer writeGoods(const httplib::Request &req);
    QString state() const;
    QByteArray tableDump() const;
    QString headerLines() const;

    SimOptions m_options;
    RawCaptureServer m_server;
    DigestAuthority m_digest;
    GoodsTable m_goods;
    std::unique_ptr<FiscalJournal> m_journal;
    QStringList m_permitted;
    QMutex m_mutex; // the goods table, the permitted addresses, the counters and the log
    QFile m_log;
    int m_requests = 0;
};

#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server for the database tests: the one ORNETA_TEST_PG_URL names
// (./test and CI start one for the whole run), else a cluster that
// scripts/pg-cluster starts on loopback in a temporary folder for this test
// program and stops when it ends. Only loopback addresses are ever used.
// Test programs may run at once on one server: each works in temporary tables
// or in a database of its own (the server's role may create databases).
class ThrowawayServer
{
public:
    // The server of the test program, started on the first call; fails the
    // program (qFatal) when no server can be started.
    static const ThrowawayServer &instance();
    ~ThrowawayServer();

    // postgresql://USER:PASSWORD@127.0.0.1:PORT/DBNAME
    QString url() const { return m_url; }

private:
    ThrowawayServer();

    QTemporaryDir m_folder;
    QString m_clusterDir; // empty for a server the test run started
    QString m_url;
};

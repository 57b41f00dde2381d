#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Where a database server is: postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME,
// read with libpq's own rules (percent-encoding, several hosts, parameters
// after '?'). A password left out is found by libpq when it connects
// (PGPASSWORD, the password file). The password is a secret: it is never part
// of a text the program logs or shows (shown()), and an error about the URL
// never quotes it.
class ServerUrl
{
public:
    // Whether `text` names a server rather than a database file.
    static bool isServerUrl(const QString &text);
    // Throws AppError when `text` is no such URL or lacks its user, host or
    // database name.
    static ServerUrl parse(const QString &text);

    QString user() const { return m_user; }
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    QString databaseName() const { return m_databaseName; }
    bool hasPassword() const { return !m_password.isEmpty(); }
    // The URL without its password, for messages and the log.
    QString shown() const;
    // Every setting the URL gave, as keywords and values for PQconnectdbParams.
    const QList<QPair<QByteArray, QByteArray>> &connectionSettings() const { return m_settings; }

private:
    QString m_user;
    QString m_password;
    QString m_host;
    QString m_port;
    QString m_databaseName;
    QList<QPair<QByteArray, QByteArray>> m_settings;
};

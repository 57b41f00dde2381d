#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class ServerConnection;

// Rows for one table of the database server, sent in one COPY … FROM STDIN:
// a single round trip for any number of rows, and less work for the server
// than INSERT statements. The values travel as data in COPY's text format,
// never as SQL text; each is written as a bound parameter of its type is
// (Statement::bindAt), so the rows stored are those an INSERT would store.
class ServerCopyIn
{
public:
    // `target` names the table and its columns ("t (a, b)"); `columns` is the
    // number of values of a row.
    ServerCopyIn(ServerConnection &connection, const QString &target, int columns);

    // The next value of the row being added; a null text or an invalid
    // date-time is NULL.
    void add(qint64 value);
    void add(double value);
    void add(const QString &value);
    void add(const QDateTime &value);
    // Stores the rows added since the last run; the number of rows stored.
    qint64 run();

    // `utf8` in COPY's text format: backslash, tab, newline and carriage
    // return escaped. The server keeps no NUL in a text: it ends there, as a
    // bound parameter's text does.
    static void appendEscaped(QByteArray &rows, QByteArrayView utf8);

private:
    void startValue();
    void endValue();

    ServerConnection &m_connection;
    const QString m_target;
    const int m_columns;
    int m_column = 0; // the values of the current row added so far
    QByteArray m_rows;
};

/*
 * Builds the rows for one COPY in its text format in a single buffer. Each add writes one value
 * between startValue, which puts a tab before every value except a row's first, and endValue,
 * which ends the row with a newline once m_columns values are in. run sends the buffer through
 * ServerConnection::copyIn and empties it, so one object can gather and send several batches.
 */
#include "db/ServerCopyIn.h"

#include "db/ServerConnection.h"
#include "db/Statement.h"

namespace
{
// COPY's text format reads this unescaped marker as NULL; appendEscaped doubles a backslash in
// data, so a text "\N" cannot be mistaken for it.
const QByteArray Null = QByteArrayLiteral("\\N");
}

ServerCopyIn::ServerCopyIn(ServerConnection &connection, const QString &target, int columns)
    : m_connection(connection), m_target(target), m_columns(columns)
{
}

void ServerCopyIn::startValue()
{
    if (m_column > 0)
        m_rows += '\t';
}

void ServerCopyIn::endValue()
{
    if (++m_column == m_columns) {
        m_rows += '\n';
        m_column = 0;
    }
}

void ServerCopyIn::add(qint64 value)
{
    startValue();
    m_rows += QByteArray::number(value);
    endValue();
}

void ServerCopyIn::add(double value)
{
    startValue();
    // A double always makes a valid QVariant, so parameterText returns a text here, the same text
    // a bound parameter would get.
    m_rows += *ServerConnection::parameterText(value);
    endValue();
}

void ServerCopyIn::add(const QString &value)
{
    startValue();
    if (value.isNull())
        m_rows += Null;
    else
        appendEscaped(m_rows, value.toUtf8());
    endValue();
}

void ServerCopyIn::add(const QDateTime &value)
{
    startValue();
    m_rows += value.isValid() ? Statement::isoText(value).toUtf8() : Null;
    endValue();
}

void ServerCopyIn::appendEscaped(QByteArray &rows, QByteArrayView utf8)
{
    if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0)
        utf8.truncate(nul);
    qsizetype plain = 0; // the start of the bytes not appended yet
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char *escaped = nullptr;
        switch (utf8[i]) {
        case '\\':
            escaped = "\\\\";
            break;
        case '\t':
            escaped = "\\t";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        default:
            continue;
        }
        // Runs of plain bytes are appended as one slice. For a, tab, b, this appends "a", then
        // backslash and t, and the final "b" is appended after the loop.
        rows.append(utf8.sliced(plain, i - plain));
        rows += escaped;
        plain = i + 1;
    }
    rows.append(utf8.sliced(plain));
}

qint64 ServerCopyIn::run()
{
    // Also after a failure: the next run starts with no rows.
    struct ClearAfterRun {
        ServerCopyIn &copy;
        ~ClearAfterRun()
        {
            copy.m_rows.truncate(0); // keeps its room for the next rows
            copy.m_column = 0;
        }
    } clear{*this};
    // An empty buffer sends no COPY and stores 0 rows.
    return m_rows.isEmpty() ? 0 : m_connection.copyIn(m_target, m_rows);
}

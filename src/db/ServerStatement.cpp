/*
 * Runs a Statement's SQL on the server. The constructor converts it once with ServerSql, and bind
 * or bindAt fill m_values with parameter texts. step runs the statement on its first call and
 * walks the result's rows on later ones. reset clears the result, the row and the bound texts, and
 * the destructor deallocates any statement prepared on a second run.
 */
#include "db/ServerStatement.h"

#include <libpq-fe.h>

#include <algorithm>

Statement::Server::Server(ServerConnection &connection, const QString &sql)
    : m_connection(connection), m_sql(ServerSql::from(sql)), m_values(size_t(m_sql.names.size())),
      m_result(nullptr, &PQclear)
{
}

Statement::Server::~Server()
{
    if (!m_preparedName.isEmpty())
        m_connection.discard(m_preparedName);
}

void Statement::Server::bind(const QVariantMap &params)
{
    // Earlier bindings are cleared first, so a named parameter with no matching key binds NULL.
    reset();
    for (qsizetype i = 0; i < m_sql.names.size(); ++i) {
        const QString &name = m_sql.names[i];
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            // Keys match names case-insensitively, as ServerSql merges them. Parameters given by
            // number have empty names and are left to bindAt.
            if (!name.isEmpty() && it.key().compare(name, Qt::CaseInsensitive) == 0) {
                m_values[size_t(i)] = ServerConnection::parameterText(it.value());
                break;
            }
        }
    }
}

void Statement::Server::bindAt(int index, std::optional<QByteArray> text)
{
    // index counts from 1, as $n does; an index out of range is ignored.
    if (index >= 1 && size_t(index) <= m_values.size())
        m_values[size_t(index - 1)] = std::move(text);
}

QStringList Statement::Server::parameterNames() const
{
    QStringList names;
    for (const QString &name : m_sql.names)
        if (!name.isEmpty())
            names.append(name);
    return names;
}

void Statement::Server::execute()
{
    std::vector<const char *> parameters;
    parameters.reserve(m_values.size());
    for (const std::optional<QByteArray> &value : m_values)
        parameters.push_back(value ? value->constData() : nullptr);
    // Only the second run prepares: a statement run once costs no PREPARE round trip, and from the
    // third run on m_runs has passed 2, so it is prepared once.
    if (++m_runs == 2) {
        const QByteArray name = m_connection.newStatementName();
        m_connection.prepare(name, m_sql.text);
        m_preparedName = name;
    }
    m_result = m_preparedName.isEmpty() ? m_connection.run(m_sql.text, parameters)
                                        : m_connection.runPrepared(m_preparedName, parameters);
}

bool Statement::Server::step()
{
    // An m_row of -1 means not yet run. The first step executes and stands on row 0, and later
    // steps advance. step returns false past the last row, and at once for a statement that
    // returns no rows.
    if (m_row < 0) {
        execute();
        m_row = 0;
    } else {
        ++m_row;
    }
    return m_row < PQntuples(m_result.get());
}

void Statement::Server::reset()
{
    m_result.reset();
    m_row = -1;
    std::fill(m_values.begin(), m_values.end(), std::nullopt);
}

QVariant Statement::Server::value(int column) const
{
    // Before a run or outside the result, the value reads as NULL.
    if (!m_result || m_row < 0 || m_row >= PQntuples(m_result.get()) || column >= PQnfields(m_result.get()))
        return {};
    return ServerConnection::value(m_result.get(), m_row, column);
}

int Statement::Server::columnCount() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

qint64 Statement::Server::changes() const
{
    if (!m_result)
        return 0;
    // The affected count from the command tag; a statement without a count gives empty text, which
    // reads as 0.
    return QByteArray(PQcmdTuples(m_result.get())).toLongLong();
}

std::string_view Statement::Server::rawText(int column) const
{
    // Unlike value(), there is no bounds check, so the caller must stand on a row that step()
    // reached.
    return std::string_view(PQgetvalue(m_result.get(), m_row, column),
                            size_t(PQgetlength(m_result.get(), m_row, column)));
}

bool Statement::Server::isNull(int column) const
{
    return PQgetisnull(m_result.get(), m_row, column) != 0;
}

QString Statement::Server::columnName(int column) const
{
    return QString::fromUtf8(PQfname(m_result.get(), column));
}

ServerConnection::ValueKind Statement::Server::columnKind(int column) const
{
    return ServerConnection::kindOf(m_result.get(), column);
}

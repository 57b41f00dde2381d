/*
 * Wraps one libpq connection. The constructor connects with the URL's settings plus a timeout,
 * UTF-8 encoding and the ISO date style. After that, every statement goes through run, runPrepared
 * or copyIn, and each result passes through checked, which owns the PGresult and turns any status
 * other than command or tuples OK into a DbError. Values travel as text both ways: parameterText
 * renders a QVariant as the text a $n parameter binds, and value and kindOf read a result column
 * back by its type identifier. exec ties these together for callers that want whole rows as
 * QVariant lists.
 */
#include "db/ServerConnection.h"

#include "db/DbError.h"
#include "db/Statement.h"

#include <QDateTime>
#include <QLocale>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// Type identifiers of the server's built-in types (pg_type).
enum : Oid {
    // The built-in types' identifiers in the server's catalogue, which value() and kindOf() switch
    // on; any type not listed here reads as text.
    BoolType = 16,
    Int8Type = 20,
    Int2Type = 21,
    Int4Type = 23,
    Float4Type = 700,
    Float8Type = 701,
    DateType = 1082,
    TimestampType = 1114,
    NumericType = 1700
};

// Trimming drops surrounding whitespace, such as the newline libpq ends its messages with, so the
// DbError text keeps only the lines the program composes.
QString libpqText(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

// The server's notices ("… already exists, skipping") are no message of the program.
void ignoreNotice(void *, const char *) {}

DbError unreachable(const ServerUrl &url, const char *detail)
{
    // The server is named by shown(), which leaves out the password, and libpq's text goes on a
    // second line.
    return DbError(QStringLiteral("Сервер базы данных недоступен: %1\n%2").arg(url.shown(), libpqText(detail)));
}
} // namespace

std::optional<QByteArray> ServerConnection::parameterText(const QVariant &value)
{
    // An invalid or null QVariant binds NULL; exec and the statements turn the nullopt into a null
    // pointer, which libpq sends as NULL.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest text that reads back as the same double, in C notation with a '.', whatever the
        // locale: 0.1 gives "0.1" rather than 17 significant digits.
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime: // an invalid one is no time: NULL, as the server reads no empty text as one
        return value.toDateTime().isValid() ? std::optional(Statement::isoText(value.toDateTime()).toUtf8())
                                            : std::nullopt;
    case QMetaType::QDate:
        // An invalid date binds NULL for the same reason as an invalid date-time above.
        return value.toDate().isValid() ? std::optional(value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8())
                                        : std::nullopt;
    default:
        // Integers, strings and every other type bind as their QVariant::toString text in UTF-8.
        return value.toString().toUtf8();
    }
}

QVariant ServerConnection::value(const PGresult *result, int row, int column)
{
    // A SQL NULL reads as a null QVariant, whatever the column's type.
    if (PQgetisnull(result, row, column))
        return {};
    const char *text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case BoolType:
        // In text format the server writes a boolean as "t" or "f".
        return text[0] == 't';
    case Int2Type:
    case Int4Type:
    case Int8Type:
        // All three integer widths widen to qint64.
        return QByteArray(text).toLongLong();
    case Float4Type:
    case Float8Type:
        return QByteArray(text).toDouble();
    default:
        // Numeric, date, timestamp and text columns keep the server's text at its exact length. A
        // numeric amount keeps its digits ("12.50" stays "12.50", not 12.5), and the date style
        // set in the constructor fixes the timestamp's form.
        return QString::fromUtf8(text, PQgetlength(result, row, column));
    }
}

ServerConnection::ValueKind ServerConnection::kindOf(const PGresult *result, int column)
{
    // Uses the same identifiers as value(), but tells numeric and date-time columns apart from
    // plain text, although value() returns all three as text.
    switch (PQftype(result, column)) {
    case BoolType:
        return ValueKind::Boolean;
    case Int2Type:
    case Int4Type:
    case Int8Type:
        return ValueKind::Integer;
    case Float4Type:
    case Float8Type:
        return ValueKind::Real;
    case NumericType:
        return ValueKind::Numeric;
    case DateType:
    case TimestampType:
        return ValueKind::DateTime;
    default:
        return ValueKind::Text;
    }
}

ServerConnection::ServerConnection(const ServerUrl &url) : m_url(url)
{
    // The URL's own settings come first; the defaults below are appended only where the URL lacks
    // them, except client_encoding.
    QList<QPair<QByteArray, QByteArray>> settings = url.connectionSettings();
    const auto has = [&settings](const char *keyword) {
        for (const auto &setting : std::as_const(settings))
            if (setting.first == keyword)
                return true;
        return false;
    };
    // A server that does not answer must not hold the program for minutes.
    if (!has("connect_timeout"))
        settings.append({QByteArrayLiteral("connect_timeout"), QByteArrayLiteral("10")});
    // Appended without a check, since parameterText and value() encode and decode UTF-8.
    settings.append({QByteArrayLiteral("client_encoding"), QByteArrayLiteral("UTF8")});
    if (!has("application_name"))
        settings.append({QByteArrayLiteral("application_name"), QByteArrayLiteral("orneta")});
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (const auto &setting : std::as_const(settings)) {
        keywords.push_back(setting.first.constData());
        values.push_back(setting.second.constData());
    }
    // libpq reads both arrays up to a null keyword. The pointers point into `settings`, which
    // outlives the call.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // An expand_dbname of 0 takes each value as given, not as another connection string to parse.
    m_connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    // libpq returns null only when it cannot allocate the connection object.
    if (!m_connection)
        throw unreachable(url, "out of memory");
    if (PQstatus(m_connection) != CONNECTION_OK) {
        // A failed attempt still returns an object that must be finished. The error is built first
        // because PQfinish frees the message it would read.
        const DbError error = unreachable(url, PQerrorMessage(m_connection));
        PQfinish(m_connection);
        throw error;
    }
    // libpq's default processor would write the notices to standard error.
    PQsetNoticeProcessor(m_connection, ignoreNotice, nullptr);
    // Date-times read back as the ISO text the database file keeps, whatever
    // the server's default style.
    try {
        run(QByteArrayLiteral("SET datestyle TO ISO, YMD"), {});
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the connection is finished
        // here before rethrowing.
        PQfinish(m_connection);
        throw;
    }
}

ServerConnection::~ServerConnection()
{
    PQfinish(m_connection);
}

QList<QVariantList> ServerConnection::exec(const QString &sql, const QVariantList &values)
{
    // The texts stay in place while the statement runs: reserved, never moved.
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(size_t(values.size()));
    std::vector<const char *> parameters;
    for (const QVariant &value : values) {
        texts.push_back(parameterText(value));
        // A nullopt text becomes a null pointer, which libpq binds as NULL.
        parameters.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    // run() throws on failure, so rows are read only from a successful result; the result is freed
    // when it leaves scope.
    const ServerResult result = run(sql.toUtf8(), parameters);
    QList<QVariantList> rows;
    const int rowCount = PQntuples(result.get());
    const int columnCount = PQnfields(result.get());
    rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QVariantList values;
        values.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column)
            values.append(value(result.get(), row, column));
        rows.append(values);
    }
    return rows;
}

ServerResult ServerConnection::checked(PGresult *result)
{
    // Ownership is taken first, so the PGresult is freed both when it is returned and when this
    // function throws.
    ServerResult owned(result, &PQclear);
    // A null result, as libpq gives on lost memory or a lost connection, counts as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return owned;
    // A dropped connection is reported as unreachable, as at connect time, rather than as a failed
    // statement.
    if (PQstatus(m_connection) != CONNECTION_OK)
        throw unreachable(m_url, PQerrorMessage(m_connection));
    // Only the primary message: the detail may quote a stored value.
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw DbError(QStringLiteral("Ошибка базы данных: запрос не выполнен\n") +
                  libpqText(primary ? primary : PQerrorMessage(m_connection)));
}

ServerResult ServerConnection::run(const QByteArray &sql, const std::vector<const char *> &parameters)
{
    // Null types let the server infer each parameter's type. Null lengths and formats send every
    // parameter as text, and the final 0 asks for text results, which value() reads.
    return checked(PQexecParams(m_connection, sql.constData(), int(parameters.size()), nullptr, parameters.data(),
                                nullptr, nullptr, 0));
}

void ServerConnection::prepare(const QByteArray &name, const QByteArray &sql)
{
    // The parameter types are left to the server to infer; the empty result is only checked and
    // freed.
    checked(PQprepare(m_connection, name.constData(), sql.constData(), 0, nullptr));
}

ServerResult ServerConnection::runPrepared(const QByteArray &name, const std::vector<const char *> &parameters)
{
    return checked(
        PQexecPrepared(m_connection, name.constData(), int(parameters.size()), parameters.data(), nullptr, nullptr, 0));
}

qint64 ServerConnection::copyIn(const QString &target, const QByteArray &rows)
{
    // `target` becomes part of the statement's text, while the rows travel as data.
    const QByteArray sql = "COPY " + target.toUtf8() + " FROM STDIN";
    PGresult *started = PQexec(m_connection, sql.constData());
    if (!started || PQresultStatus(started) != PGRES_COPY_IN) {
        checked(started); // throws: a COPY that does not start failed
        return 0;
    }
    PQclear(started);
    // libpq queues what it cannot send at once; a failure here is a lost connection.
    constexpr qsizetype Chunk = 1 << 20;
    for (qsizetype at = 0; at < rows.size(); at += Chunk)
        if (PQputCopyData(m_connection, rows.constData() + at, int(std::min(Chunk, rows.size() - at))) != 1)
            throw unreachable(m_url, PQerrorMessage(m_connection));
    // A null error message ends the COPY normally, so the server stores the rows.
    if (PQputCopyEnd(m_connection, nullptr) != 1)
        throw unreachable(m_url, PQerrorMessage(m_connection));
    // The COPY's result, then the end of the results, before the next statement.
    PGresult *finished = PQgetResult(m_connection);
    while (PGresult *more = PQgetResult(m_connection))
        PQclear(more);
    const ServerResult result = checked(finished);
    // PQcmdTuples gives the count from the command tag as text: "COPY 3" yields "3".
    return QByteArray(PQcmdTuples(result.get())).toLongLong();
}

void ServerConnection::discard(const QByteArray &name) noexcept
{
    // runQuietly ignores the result and any error, so a destructor calling this never throws.
    runQuietly(QByteArray("DEALLOCATE " + name).constData());
}

QByteArray ServerConnection::newStatementName()
{
    // The counter belongs to this connection, which is where its prepared statements live; names
    // run prefix-1, prefix-2 and so on.
    return QByteArray("orneta_" + QByteArray::number(++m_statementNames));
}

void ServerConnection::runQuietly(const char *sql) noexcept
{
    // PQclear also takes the null result of a failed PQexec, and the status is never examined.
    PQclear(PQexec(m_connection, sql));
}

bool ServerConnection::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    // ACTIVE (a command in progress) also counts as inside a transaction; only IDLE and UNKNOWN (a
    // bad connection) read as outside.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

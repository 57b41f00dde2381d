#include "db/Statement.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/ServerStatement.h"

#include <QDateTime>
#include <cstdio>
#include <sqlite3.h>

Statement::Statement(Database &database, const QString &sql)
{
    if (ServerConnection *server = database.server())
        m_server = std::make_unique<Server>(*server, sql);
    else
        prepare(database.handle(), sql);
}

Statement::Statement(sqlite3 *db, const QString &sql)
{
    prepare(db, sql);
}

void Statement::prepare(sqlite3 *db, const QString &sql)
{
    m_db = db;
    if (!db)
        throw DbError(QStringLiteral("База данных не открыта"));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::fail() const
{
    throw DbError::fromEngine(m_db);
}

QString Statement::isoText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void Statement::bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDateTime: {
        const QByteArray text = isoText(value.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

void Statement::bind(const QVariantMap &params)
{
    if (m_server) {
        m_server->bind(params);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= count; ++i) {
        const char *raw = sqlite3_bind_parameter_name(m_stmt, i);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw + 1);
        QVariant value;
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                value = it.value();
                break;
            }
        }
        bindValue(m_stmt, i, value);
    }
}

void Statement::bindAt(int index, qint64 value)
{
    if (m_server)
        return m_server->bindAt(index, QByteArray::number(value));
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindAt(int index, double value)
{
    if (m_server)
        return m_server->bindAt(index, ServerConnection::parameterText(value));
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bindAt(int index, const QString &value)
{
    if (m_server)
        return m_server->bindAt(index, value.isNull() ? std::nullopt : std::optional(value.toUtf8()));
    if (value.isNull())
        sqlite3_bind_null(m_stmt, index);
    else {
        // The file holds UTF-8: converting here is cheaper than leaving it to the engine.
        const QByteArray text = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

void Statement::bindAt(int index, const QDateTime &value)
{
    if (m_server)
        return m_server->bindAt(index, value.isValid() ? std::optional(isoText(value).toUtf8()) : std::nullopt);
    if (!value.isValid()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    // The ISO text of isoText(), without parsing a format for every row.
    int year = 0, month = 0, day = 0;
    value.date().getDate(&year, &month, &day);
    const QTime time = value.time();
    char text[32];
    const int size = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, time.hour(),
                                   time.minute(), time.second());
    sqlite3_bind_text(m_stmt, index, text, size, SQLITE_TRANSIENT);
}

QStringList Statement::parameterNames() const
{
    if (m_server)
        return m_server->parameterNames();
    QStringList names;
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= count; ++i)
        if (const char *raw = sqlite3_bind_parameter_name(m_stmt, i))
            names.append(QString::fromUtf8(raw + 1));
    return names;
}

bool Statement::step()
{
    if (m_server)
        return m_server->step();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    if (m_server)
        return m_server->reset();
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QVariant Statement::value(int column) const
{
    if (m_server)
        return m_server->value(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
}

int Statement::columnCount() const
{
    if (m_server)
        return m_server->columnCount();
    return sqlite3_column_count(m_stmt);
}

qint64 Statement::integer(int column) const
{
    if (m_server)
        return m_server->value(column).toLongLong();
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::text(int column) const
{
    if (m_server) {
        const QVariant value = m_server->value(column);
        return value.isNull() ? QString() : value.toString();
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

qint64 Statement::changes() const
{
    if (m_server)
        return m_server->changes();
    return sqlite3_changes64(m_db);
}

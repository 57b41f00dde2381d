#include "ThrowawayServer.h"
#include "db/DbError.h"
#include "db/ServerConnection.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The connection to a real PostgreSQL server on loopback: values bound and read
// back by type, and the messages of a server that cannot be reached, of a
// wrong password and of a failed statement, none of them holding the password
// or a bound value.
class TestServerConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void valuesTravelBound_data();
    void valuesTravelBound();
    void textIsNeverStatement();
    void refusedConnections_data();
    void refusedConnections();
    void passwordFromTheEnvironmentOrFile();
    void failedStatementQuotesNoValue();

private:
    // The server's URL with `password` in place of its own (none: no password).
    QString urlWith(const QString &password, const QString &port = {}) const;
    QString m_password;
};

void TestServerConnection::initTestCase()
{
    const QRegularExpressionMatch match =
        QRegularExpression(u"^postgresql://[^:@]+:([^@]+)@"_s).match(ThrowawayServer::instance().url());
    QVERIFY(match.hasMatch());
    m_password = match.captured(1);
}

QString TestServerConnection::urlWith(const QString &password, const QString &port) const
{
    QString url = ThrowawayServer::instance().url();
    url.replace(u':' + m_password + u'@', password.isEmpty() ? u"@"_s : u':' + password + u'@');
    if (!port.isEmpty())
        url.replace(QRegularExpression(u"@([^:/]+):[0-9]+/"_s), u"@\\1:"_s + port + u'/');
    return url;
}

void TestServerConnection::valuesTravelBound_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("integer") << u"SELECT $1::bigint"_s << QVariant(qint64(-9007199254740993))
                             << QVariant(qint64(-9007199254740993));
    QTest::newRow("int") << u"SELECT $1::integer + 1"_s << QVariant(41) << QVariant(qint64(42));
    QTest::newRow("double") << u"SELECT $1::double precision"_s << QVariant(1234.56) << QVariant(1234.56);
    // An amount reads as its exact text, as the database file keeps it.
    QTest::newRow("amount") << u"SELECT $1::numeric(15,2)"_s << QVariant(u"12.5"_s) << QVariant(u"12.50"_s);
    QTest::newRow("text") << u"SELECT $1::text"_s << QVariant(u"Кава «Арабіка» 'O''Neil' \\ 100%"_s)
                          << QVariant(u"Кава «Арабіка» 'O''Neil' \\ 100%"_s);
    QTest::newRow("empty text is no null")
        << u"SELECT $1::text IS NULL"_s << QVariant(QString(u""_s)) << QVariant(false);
    QTest::newRow("null") << u"SELECT $1::text IS NULL"_s << QVariant() << QVariant(true);
    QTest::newRow("bool") << u"SELECT NOT $1::boolean"_s << QVariant(false) << QVariant(true);
    QTest::newRow("date-time") << u"SELECT $1::timestamp::text"_s
                               << QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 7)))
                               << QVariant(u"2024-03-01 10:15:07"_s);
}

void TestServerConnection::valuesTravelBound()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    ServerConnection server(ServerUrl::parse(ThrowawayServer::instance().url()));
    const QList<QVariantList> rows = server.exec(sql, {value});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].size(), 1);
    QCOMPARE(rows[0][0].typeId(), expected.typeId());
    QCOMPARE(rows[0][0], expected);
}

void TestServerConnection::textIsNeverStatement()
{
    ServerConnection server(ServerUrl::parse(ThrowawayServer::instance().url()));
    server.exec(u"CREATE TEMPORARY TABLE names (name text)"_s);
    const QString hostile = u"x'); DROP TABLE names; --"_s;
    server.exec(u"INSERT INTO names (name) VALUES ($1)"_s, {hostile});
    const QList<QVariantList> rows = server.exec(u"SELECT name, count(*) OVER () FROM names"_s);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), hostile);
    QCOMPARE(rows[0][1].toLongLong(), 1);
}

void TestServerConnection::refusedConnections_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("detail");
    // Nothing listens on port 1 of loopback: only root may, and no test does.
    QTest::newRow("no server") << QString() << u"1"_s << u"refused"_s;
    QTest::newRow("wrong password") << u"wrong-secret"_s << QString() << u"password authentication failed"_s;
}

void TestServerConnection::refusedConnections()
{
    QFETCH(QString, password);
    QFETCH(QString, port);
    QFETCH(QString, detail);
    const ServerUrl url = ServerUrl::parse(urlWith(password.isEmpty() ? m_password : password, port));
    try {
        ServerConnection server(url);
        QFAIL("connected");
    } catch (const DbError &error) {
        const QStringList lines = error.text().split(u'\n');
        QCOMPARE(lines[0], u"Сервер базы данных недоступен: "_s + url.shown());
        QVERIFY2(lines.size() >= 2 && error.text().contains(detail), qPrintable(error.text()));
        QVERIFY(!error.text().contains(m_password));
        QVERIFY(!error.text().contains(u"wrong-secret"_s));
    }
}

void TestServerConnection::passwordFromTheEnvironmentOrFile()
{
    const ServerUrl url = ServerUrl::parse(urlWith(QString()));
    QVERIFY(!url.hasPassword());

    qputenv("PGPASSWORD", m_password.toUtf8());
    QCOMPARE(ServerConnection(url).exec(u"SELECT current_user"_s).value(0).value(0).toString(), url.user());
    qunsetenv("PGPASSWORD");

    QTemporaryDir dir;
    const QString passwordFile = dir.filePath(u"pgpass"_s);
    QFile file(passwordFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"%1:%2:%3:%4:%5\n"_s.arg(url.host(), url.port(), url.databaseName(), url.user(), m_password).toUtf8());
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)); // libpq ignores a file others may read
    qputenv("PGPASSFILE", passwordFile.toUtf8());
    QCOMPARE(ServerConnection(url).exec(u"SELECT current_user"_s).value(0).value(0).toString(), url.user());
    qunsetenv("PGPASSFILE");
}

void TestServerConnection::failedStatementQuotesNoValue()
{
    ServerConnection server(ServerUrl::parse(ThrowawayServer::instance().url()));
    server.exec(u"CREATE TEMPORARY TABLE registers (zn text PRIMARY KEY)"_s);
    server.exec(u"INSERT INTO registers (zn) VALUES ($1)"_s, {u"SN-secret-42"_s});
    try {
        server.exec(u"INSERT INTO registers (zn) VALUES ($1)"_s, {u"SN-secret-42"_s});
        QFAIL("stored twice");
    } catch (const DbError &error) {
        const QStringList lines = error.text().split(u'\n');
        QCOMPARE(lines[0], u"Ошибка базы данных: запрос не выполнен"_s);
        QVERIFY2(lines.value(1).contains(u"registers_pkey"_s), qPrintable(error.text()));
        QVERIFY2(!error.text().contains(u"SN-secret-42"_s), qPrintable(error.text()));
    }
    // The connection goes on after a failed statement.
    QCOMPARE(server.exec(u"SELECT count(*) FROM registers"_s).value(0).value(0).toLongLong(), 1);
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"

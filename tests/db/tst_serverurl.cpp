#include "core/AppError.h"
#include "db/BackupSettings.h"
#include "db/DatabaseSettings.h"
#include "db/ServerUrl.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The server URL of --db and of the [database] url setting: what is read from
// it, what is refused, and that its password never shows.
class TestServerUrl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void partsAreRead_data();
    void partsAreRead();
    void refusals_data();
    void refusals();
    void passwordGoesOnlyToTheConnection();
    void iniSetting_data();
    void iniSetting();
    void dbOptionComesBeforeTheSetting();

private:
    QString iniBeside(const QByteArray &content);
    QTemporaryDir m_dir;
};

void TestServerUrl::partsAreRead_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full") << u"postgresql://shop:secret@127.0.0.1:5433/orneta"_s << u"shop"_s << u"127.0.0.1"_s
                          << u"5433"_s << u"orneta"_s << true << u"postgresql://shop@127.0.0.1:5433/orneta"_s;
    QTest::newRow("no password, no port")
        << u"postgresql://shop@db.local/orneta"_s << u"shop"_s << u"db.local"_s << QString() << u"orneta"_s << false
        << u"postgresql://shop@db.local/orneta"_s;
    QTest::newRow("short scheme") << u"postgres://shop@localhost/orneta"_s << u"shop"_s << u"localhost"_s << QString()
                                  << u"orneta"_s << false << u"postgresql://shop@localhost/orneta"_s;
    QTest::newRow("percent-encoded") << u"postgresql://%D0%BA%D0%B0%D1%81%D1%81%D0%B0:p%40ss@[::1]:5432/shop%201"_s
                                     << u"касса"_s << u"::1"_s << u"5432"_s << u"shop 1"_s << true
                                     << u"postgresql://касса@::1:5432/shop 1"_s;
}

void TestServerUrl::partsAreRead()
{
    QFETCH(QString, url);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, database);
    QFETCH(bool, password);
    QFETCH(QString, shown);
    const ServerUrl parsed = ServerUrl::parse(url);
    QCOMPARE(parsed.user(), user);
    QCOMPARE(parsed.host(), host);
    QCOMPARE(parsed.port(), port);
    QCOMPARE(parsed.databaseName(), database);
    QCOMPARE(parsed.hasPassword(), password);
    QCOMPARE(parsed.shown(), shown);
}

void TestServerUrl::refusals_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("why");
    QTest::newRow("a file") << u"bazes/bazess.accdb"_s << u"postgresql://"_s;
    QTest::newRow("no user") << u"postgresql://127.0.0.1/orneta"_s << u"пользователь"_s;
    QTest::newRow("no host") << u"postgresql://shop:secret@/orneta"_s << u"сервер"_s;
    QTest::newRow("no database") << u"postgresql://shop:secret@127.0.0.1:5432"_s << u"база данных"_s;
    QTest::newRow("port not a number") << u"postgresql://shop:secret@127.0.0.1:54x2/orneta"_s << u"порт"_s;
    QTest::newRow("port too large") << u"postgresql://shop:secret@127.0.0.1:70000/orneta"_s << u"порт"_s;
    QTest::newRow("bad percent code") << u"postgresql://shop:se%zzcret@127.0.0.1/orneta"_s << u"не разбирается"_s;
    QTest::newRow("unknown parameter") << u"postgresql://shop:secret@127.0.0.1/orneta?colour=red"_s
                                       << u"не разбирается"_s;
}

void TestServerUrl::refusals()
{
    QFETCH(QString, url);
    QFETCH(QString, why);
    try {
        ServerUrl::parse(url);
        QFAIL("accepted");
    } catch (const AppError &error) {
        const QStringList lines = error.text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(u"Адрес сервера базы данных не подходит: "_s), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(why), qPrintable(lines[0]));
        QVERIFY2(!error.text().contains(u"secret"_s) && !error.text().contains(u"se%zz"_s), qPrintable(error.text()));
    }
}

void TestServerUrl::passwordGoesOnlyToTheConnection()
{
    // A password given as a parameter is a password too.
    for (const QString &text : {u"postgresql://shop:secret@127.0.0.1/orneta"_s,
                                u"postgresql://shop@127.0.0.1/orneta?password=secret&connect_timeout=5"_s}) {
        const ServerUrl url = ServerUrl::parse(text);
        QVERIFY(url.hasPassword());
        QVERIFY(!url.shown().contains(u"secret"_s));
        QVERIFY(url.connectionSettings().contains(qMakePair(QByteArray("password"), QByteArray("secret"))));
    }
    const ServerUrl url = ServerUrl::parse(u"postgresql://shop@127.0.0.1/orneta?connect_timeout=5"_s);
    QVERIFY(url.connectionSettings().contains(qMakePair(QByteArray("connect_timeout"), QByteArray("5"))));
}

QString TestServerUrl::iniBeside(const QByteArray &content)
{
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QDir().mkpath(folder);
    const QString database = folder + u"/bazess.accdb"_s;
    if (!content.isNull()) {
        QFile ini(BackupSettings::settingsFile(database));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(content) != content.size())
            qFatal("cannot write the ini");
    }
    return database;
}

void TestServerUrl::iniSetting_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("shown"); // empty: no server
    QTest::newRow("no file") << QByteArray() << QString();
    QTest::newRow("no section") << QByteArray("[archive]\npassword=1234\n") << QString();
    QTest::newRow("server") << QByteArray(
                                   "[archive]\npassword=1234\n[database]\nurl=postgresql://shop@10.0.0.5/orneta\n")
                            << u"postgresql://shop@10.0.0.5/orneta"_s;
    QTest::newRow("several hosts") << QByteArray("[database]\nurl=postgresql://shop@a,b/orneta\n")
                                   << u"postgresql://shop@a,b/orneta"_s;
}

void TestServerUrl::iniSetting()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, shown);
    const QString database = iniBeside(ini);
    const std::optional<ServerUrl> url = DatabaseSettings::serverUrl(database);
    QCOMPARE(url.has_value(), !shown.isEmpty());
    if (url)
        QCOMPARE(url->shown(), shown);
    // The key is one the program reads: the archive's settings accept the file.
    if (!ini.isNull())
        QCOMPARE(BackupSettings::archivePassword(database), ini.contains("password") ? u"1234"_s : u"3791"_s);
}

void TestServerUrl::dbOptionComesBeforeTheSetting()
{
    const QString database = iniBeside("[database]\nurl=postgresql://shop:secret@10.0.0.5/orneta\n");
    QCOMPARE(DatabaseSettings::chosenServer(QString(), database)->host(), u"10.0.0.5"_s);
    QCOMPARE(DatabaseSettings::chosenServer(u"postgresql://cli@10.0.0.6/other"_s, database)->host(), u"10.0.0.6"_s);
    QVERIFY(!DatabaseSettings::chosenServer(u"other/bazess.accdb"_s, database));

    const QString broken = iniBeside("[database]\nurl=postgresql://shop:secret@10.0.0.5\n");
    try {
        DatabaseSettings::chosenServer(QString(), broken);
        QFAIL("accepted");
    } catch (const AppError &error) {
        QVERIFY2(error.text().startsWith(u"Настройка url раздела [database] в файле "_s), qPrintable(error.text()));
        QVERIFY2(error.text().contains(u"не указана база данных"_s), qPrintable(error.text()));
        QVERIFY(!error.text().contains(u"secret"_s));
    }
}

QTEST_GUILESS_MAIN(TestServerUrl)
#include "tst_serverurl.moc"

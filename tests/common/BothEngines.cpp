#include "BothEngines.h"

#include "ThrowawayServer.h"
#include "db/Database.h"
#include "db/ServerConnection.h"
#include "db/ServerUrl.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace BothEngines
{

void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("server") << QStringLiteral("server");
}

bool onServer()
{
    QFETCH_GLOBAL(QString, engine);
    return engine == QLatin1String("server");
}

QString emptyServerDatabase()
{
    static int made = 0;
    const QString name =
        QStringLiteral("t_%1_%2")
            .arg(QCoreApplication::applicationName().toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9_]"))))
            .arg(++made);
    const QString url = ThrowawayServer::instance().url();
    ServerConnection server(ServerUrl::parse(url));
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    server.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    QString own = url;
    own.replace(QRegularExpression(QStringLiteral("/[^/?]+(\\?|$)")), u'/' + name + QStringLiteral("\\1"));
    return own;
}

void openEmpty(Database &database, const QTemporaryDir &folder, bool onServer)
{
    if (onServer) {
        database.open(ServerUrl::parse(emptyServerDatabase()));
        return;
    }
    static int opened = 0;
    const QString path = folder.filePath(QStringLiteral("database-%1.accdb").arg(++opened));
    QFile::remove(path);
    database.open(path);
}

} // namespace BothEngines

#include "ThrowawayServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace
{
const QString Script = QStringLiteral(ORNETA_SOURCE_DIR "/scripts/pg-cluster");

// Runs scripts/pg-cluster; its output, or a failure with what it printed.
QString runScript(const QString &action, const QString &dir)
{
    QProcess script;
    script.start(Script, {action, dir});
    if (!script.waitForFinished(120'000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        qFatal("scripts/pg-cluster %s failed: %s%s", qPrintable(action), script.readAllStandardError().constData(),
               qPrintable(script.errorString()));
    return QString::fromUtf8(script.readAllStandardOutput()).trimmed();
}
} // namespace

const ThrowawayServer &ThrowawayServer::instance()
{
    static ThrowawayServer server;
    return server;
}

ThrowawayServer::ThrowawayServer()
{
    m_url = qEnvironmentVariable("ORNETA_TEST_PG_URL");
    if (!m_url.isEmpty())
        return;
    if (!m_folder.isValid())
        qFatal("no temporary folder for the server");
    // Run as root, the cluster belongs to nobody, who must reach its folder.
    QFile::setPermissions(m_folder.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    m_clusterDir = m_folder.filePath(QStringLiteral("cluster"));
    m_url = runScript(QStringLiteral("start"), m_clusterDir);
}

ThrowawayServer::~ThrowawayServer()
{
    if (!m_clusterDir.isEmpty())
        runScript(QStringLiteral("stop"), m_clusterDir);
}

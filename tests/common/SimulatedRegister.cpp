#include "SimulatedRegister.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QByteArray LoggedRequest::header(const QByteArray &name) const
{
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1);
    }
    return QByteArray();
}

SimulatedRegister::~SimulatedRegister()
{
    stop();
}

QString SimulatedRegister::executablePath()
{
    return QStringLiteral(ORNETA_REGISTER_SIM_PATH);
}

QString SimulatedRegister::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString SimulatedRegister::baseUrl() const
{
    return QStringLiteral("http://") + address();
}

QString SimulatedRegister::password() const
{
    const qsizetype i = m_arguments.indexOf(QStringLiteral("--password"));
    return i >= 0 && i + 1 < m_arguments.size() ? m_arguments[i + 1] : QStringLiteral("1");
}

bool SimulatedRegister::start(const QStringList &arguments)
{
    stop();
    m_error.clear();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the request log");
        return false;
    }
    clearRequestLog();
    m_arguments = arguments;
    // A simulator that builds a large journal or goods table before it listens
    // takes several seconds under the sanitizers with other tests beside it.
    constexpr int StartTimeoutMs = 60000;
    if (!m_process.start(executablePath(),
                         QStringList{QStringLiteral("--request-log"), m_dir.filePath(u"requests.log"_s)} + arguments,
                         StartTimeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    return true;
}

void SimulatedRegister::stop()
{
    m_process.stop();
}

QList<LoggedRequest> SimulatedRegister::requestLog() const
{
    QFile file(m_dir.filePath(u"requests.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray log = file.readAll();
    static const QRegularExpression frame(QStringLiteral("^--- request \\d+: (\\d+) bytes$"));
    QList<LoggedRequest> requests;
    qsizetype pos = 0;
    while (pos < log.size()) {
        const qsizetype eol = log.indexOf('\n', pos);
        if (eol < 0)
            break;
        const auto m = frame.match(QString::fromLatin1(log.mid(pos, eol - pos)));
        if (!m.hasMatch())
            break;
        LoggedRequest r;
        r.raw = log.mid(eol + 1, m.captured(1).toLongLong());
        pos = eol + 1 + r.raw.size() + 1;
        const qsizetype headEnd = r.raw.indexOf("\r\n\r\n");
        const QList<QByteArray> lines = r.raw.left(headEnd < 0 ? r.raw.size() : headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        r.method = requestLine.value(0);
        r.target = requestLine.value(1);
        r.version = requestLine.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i)
            r.headerLines << (lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i]);
        if (headEnd >= 0)
            r.body = r.raw.mid(headEnd + 4);
        requests << r;
    }
    return requests;
}

void SimulatedRegister::clearRequestLog()
{
    QFile file(m_dir.filePath(u"requests.log"_s));
    if (file.exists())
        file.resize(0);
}
